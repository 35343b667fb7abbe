// Stopping a decode nobody waits for any more (the show is ending, or the
// picture prepared ahead is no longer the next one). For a 9000 x 9000
// photo (81 megapixels, within the decoded-size bound) as PNG and as WebP,
// and a WebP of one colour all over (lossy and lossless, a few kilobytes),
// decoded whole and fitted to a 1920 x 1080 screen as they are decoded (as
// the decode ahead prepares them): the time from setting the flag, at a
// random point of the decode, to the decoder's return. Reported as the
// processor time the decoding thread spends in it ("latency_cpu_ms", its
// mean; "latency_cpu_max_ms"), which other load on the machine leaves
// alone, and as wall-clock time ("latency_ms", "latency_max_ms"), which it
// inflates. And the decode that is not stopped, against the library's own
// decode of the same file into the same rows without a flag, timed
// alternately in one benchmark ("vs_library", the ratio of their processor
// times).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <csetjmp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "BenchCommon.h"
#include "Daskelscreen/PngDecoder.h"
#include "Daskelscreen/WebpDecoder.h"

namespace imagesaver::bench {
namespace {

constexpr int kSide = 9000;
// The decode ahead fits the picture to the screen as it decodes.
constexpr FitRequest kScreen{1920, 1080, false};

// Smooth light and colour with fine grain, as in a photo.
void PhotoRow(int y, std::uint8_t* row, std::mt19937& rng) {
  const double fy = double(y) / kSide;
  for (int x = 0; x < kSide; ++x) {
    const double fx = double(x) / kSide;
    const int grain = static_cast<int>(rng() % 7) - 3;
    const double wave = std::sin(fx * 23 + fy * 7) * std::cos(fy * 17 - fx * 5);
    row[3 * x] = static_cast<std::uint8_t>(std::clamp(int(120 + 90 * wave + 40 * fy) + grain, 0, 255));
    row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(int(100 + 70 * fx + 50 * wave) + grain, 0, 255));
    row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(int(60 + 120 * fy * fx) + grain, 0, 255));
  }
}

void Append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

const std::string& BigPng() {
  static const std::string file = [] {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    std::vector<std::uint8_t> row(std::size_t{kSide} * 3);
    std::mt19937 rng(11);
    for (int y = 0; y < kSide; ++y) {
      PhotoRow(y, row.data(), rng);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return file;
}

const std::string& BigWebp() {
  static const std::string file = [] {
    std::vector<std::uint8_t> bgr(std::size_t{kSide} * kSide * 3);
    std::mt19937 rng(11);
    for (int y = 0; y < kSide; ++y) PhotoRow(y, bgr.data() + std::size_t{kSide} * 3 * y, rng);
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = 85;
    config.method = 0;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = kSide;
    picture.height = kSide;
    WebPPictureImportBGR(&picture, bgr.data(), kSide * 3);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    if (!WebPEncode(&config, &picture)) std::abort();
    std::string s(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&picture);
    return s;
  }();
  return file;
}

// One colour all over: a few bytes make thousands of pixels.
std::string FlatWebp(bool lossless) {
  std::vector<std::uint8_t> bgr(std::size_t{kSide} * kSide * 3);
  for (std::size_t i = 0; i < bgr.size(); i += 3) {
    bgr[i] = 40;
    bgr[i + 1] = 90;
    bgr[i + 2] = 160;
  }
  std::uint8_t* out = nullptr;
  const std::size_t n = lossless ? WebPEncodeLosslessBGR(bgr.data(), kSide, kSide, kSide * 3, &out)
                                 : WebPEncodeBGR(bgr.data(), kSide, kSide, kSide * 3, 80, &out);
  std::string s(reinterpret_cast<const char*>(out), n);
  WebPFree(out);
  return s;
}
const std::string& FlatLossyWebp() {
  static const std::string file = FlatWebp(false);
  return file;
}
const std::string& FlatLosslessWebp() {
  static const std::string file = FlatWebp(true);
  return file;
}

TBitmap OwnPng(const std::string& f, const FitRequest* fit, const std::atomic<bool>* cancel) {
  return DecodePng(reinterpret_cast<const std::uint8_t*>(f.data()), f.size(), 0, fit, cancel);
}
TBitmap OwnWebp(const std::string& f, const FitRequest* fit, const std::atomic<bool>* cancel) {
  return DecodeWebp(reinterpret_cast<const std::uint8_t*>(f.data()), f.size(), 0, fit, cancel);
}

void ReadFrom(png_structp png, png_bytep out, png_size_t n) {
  auto* at = static_cast<std::pair<const std::string*, std::size_t>*>(png_get_io_ptr(png));
  std::memcpy(out, at->first->data() + at->second, n);
  at->second += n;
}

// The library alone: every row read into the bitmap's rows, blue first.
TBitmap LibraryPng(const std::string& f) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  std::pair<const std::string*, std::size_t> at{&f, 0};
  png_set_read_fn(png, &at, ReadFrom);
  png_read_info(png, info);
  png_set_bgr(png);
  png_read_update_info(png, info);
  TBitmap b(static_cast<int>(png_get_image_width(png, info)), static_cast<int>(png_get_image_height(png, info)));
  for (int y = 0; y < b.Height(); ++y) png_read_row(png, b.Row(y), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return b;
}

// The library alone: the whole file at once into the bitmap.
TBitmap LibraryWebp(const std::string& f) {
  TBitmap b(kSide, kSide);
  if (!WebPDecodeBGRInto(reinterpret_cast<const std::uint8_t*>(f.data()), f.size(), b.Bits(), b.ByteSize(),
                         b.Stride()))
    std::abort();
  return b;
}

struct BigFile {
  const char* name;
  const std::string& (*file)();
  TBitmap (*own)(const std::string&, const FitRequest*, const std::atomic<bool>*);
  TBitmap (*library)(const std::string&);
};

const BigFile kFiles[] = {{"png_9000x9000", BigPng, OwnPng, LibraryPng},
                          {"webp_lossy_9000x9000", BigWebp, OwnWebp, LibraryWebp},
                          {"webp_lossy_flat_9000x9000", FlatLossyWebp, OwnWebp, LibraryWebp},
                          {"webp_lossless_flat_9000x9000", FlatLosslessWebp, OwnWebp, LibraryWebp}};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Each iteration decodes on a worker and sets the flag after a random share
// (a tenth to nine tenths) of a whole decode's time; its time is the wait
// from setting the flag to the decoder's return.
void TimeCancel(benchmark::State& state, const BigFile& f, const FitRequest* fit) {
  using Clock = std::chrono::steady_clock;
  const std::string& file = f.file();
  const Clock::time_point start = Clock::now();
  benchmark::DoNotOptimize(f.own(file, fit, nullptr).Bits());
  const double wholeMs = Ms(Clock::now() - start);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> share(0.1, 0.9);
  double sum = 0, worst = 0, cpuSum = 0, cpuWorst = 0;
  int stopped = 0;
  for (auto _ : state) {
    std::atomic<bool> cancel{false};
    Clock::time_point returned;
    double returnedCpu = 0;
    bool refused = false;
    std::thread worker([&] {
      try {
        benchmark::DoNotOptimize(f.own(file, fit, &cancel).Bits());
      } catch (const PictureError&) {
        refused = true;
      }
      returned = Clock::now();
      returnedCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    });
    clockid_t workerClock{};
    pthread_getcpuclockid(worker.native_handle(), &workerClock);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wholeMs * share(rng)));
    const double setCpu = CpuMs(workerClock);
    const Clock::time_point set = Clock::now();
    cancel = true;
    worker.join();
    // A decode that ended before the flag was set stopped nothing.
    const double ms = refused ? Ms(returned - set) : 0, cpuMs = refused ? returnedCpu - setCpu : 0;
    state.SetIterationTime(std::max(ms, 1e-6) / 1e3);
    sum += ms;
    worst = std::max(worst, ms);
    cpuSum += cpuMs;
    cpuWorst = std::max(cpuWorst, cpuMs);
    stopped += refused;
  }
  if (stopped > 0) {
    state.counters["latency_ms"] = sum / stopped;
    state.counters["latency_max_ms"] = worst;
    state.counters["latency_cpu_ms"] = cpuSum / stopped;
    state.counters["latency_cpu_max_ms"] = cpuWorst;
  }
  state.counters["stopped"] = static_cast<double>(stopped) / static_cast<double>(state.iterations());
  state.counters["whole_decode_ms"] = wholeMs;
  state.counters["file_mb"] = static_cast<double>(file.size()) / (1 << 20);
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void AgainstLibrary(benchmark::State& state, const BigFile& f) {
  const std::string& file = f.file();
  std::atomic<bool> cancel{false};
  double own = 0, library = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuNs();
    benchmark::DoNotOptimize(f.own(file, nullptr, &cancel).Bits());
    const double t1 = ThreadCpuNs();
    state.PauseTiming();
    const double t2 = ThreadCpuNs();
    benchmark::DoNotOptimize(f.library(file).Bits());
    const double t3 = ThreadCpuNs();
    state.ResumeTiming();
    own += t1 - t0;
    library += t3 - t2;
  }
  if (library > 0) state.counters["vs_library"] = own / library;
}

struct Register {
  Register() {
    for (const BigFile& f : kFiles) {
      for (const FitRequest* fit : {static_cast<const FitRequest*>(nullptr), &kScreen})
        benchmark::RegisterBenchmark(
            (std::string("pictures/cancel_latency/") + f.name + (fit ? "/fitted_1080p" : "/whole")).c_str(),
            [&f, fit](benchmark::State& state) { TimeCancel(state, f, fit); })
            ->UseManualTime()
            ->Iterations(12)
            ->Unit(benchmark::kMillisecond);
      WithMinTime(benchmark::RegisterBenchmark((std::string("pictures/decode_vs_library/") + f.name).c_str(),
                                               [&f](benchmark::State& state) { AgainstLibrary(state, f); })
                      ->Unit(benchmark::kMillisecond),
                  3.0);
    }
  }
} registerCancel;

}  // namespace
}  // namespace imagesaver::bench
