// Preparing a big photo for the screen: a 6000 x 4000 JPEG fitted to a
// 1920 x 1080 control, decoded at a reduced scale and area-averaged, against
// a full-size decode followed by a nearest-neighbour fit, in the same run.
// And every JPEG prepare against the library's own decode of the same file to
// the same scale of eighths, timed alternately in one benchmark. And the work
// a slideshow tick leaves on the main thread for a 5120 x 2880 photo: placing
// the picture prepared ahead on a worker and starting its transition, against
// reading, decoding and fitting it at the tick, each against two frame copies.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include <jpeglib.h>

#include "BenchCommon.h"
#include "Daskelscreen/Daskelscreen.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/PictureFit.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/MemoryFileSystem.h"
#include "platform/headless/VirtualClock.h"

namespace imagesaver::bench {

std::string EncodePhoto(int w, int h, bool progressive) {
  {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    std::mt19937 rng(11);
    while (c.next_scanline < c.image_height) {
      const double fy = double(c.next_scanline) / h;
      for (int x = 0; x < w; ++x) {
        const double fx = double(x) / w;
        const int grain = static_cast<int>(rng() % 7) - 3;
        const double wave = std::sin(fx * 23 + fy * 7) * std::cos(fy * 17 - fx * 5);
        row[3 * x] = static_cast<unsigned char>(std::clamp(int(120 + 90 * wave + 40 * fy) + grain, 0, 255));
        row[3 * x + 1] = static_cast<unsigned char>(std::clamp(int(100 + 70 * fx + 50 * wave) + grain, 0, 255));
        row[3 * x + 2] = static_cast<unsigned char>(std::clamp(int(60 + 120 * fy * fx) + grain, 0, 255));
      }
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::string s(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return s;
  }
}

namespace {

const std::string& BigPhoto() {
  static const std::string file = EncodePhoto(6000, 4000, false);
  return file;
}

struct JpegFile {
  const char* name;
  int w, h;
  bool progressive;
};
constexpr JpegFile kJpegFiles[] = {
    {"6000x4000", 6000, 4000, false}, {"6000x4000_progressive", 6000, 4000, true}, {"2560x1600", 2560, 1600, false}};

const std::string& Photo(const JpegFile& f) {
  static std::map<std::string, std::string> files;
  auto& slot = files[f.name];
  if (slot.empty()) slot = EncodePhoto(f.w, f.h, f.progressive);
  return slot;
}

// The library on its own: the file decoded to a scale of eighths into a new
// buffer of blue-green-red rows, several rows a call, as turbojpeg's
// tjDecompress2 does.
std::unique_ptr<unsigned char[]> LibraryDecode(const std::string& file, unsigned eighths) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&c, TRUE);
  c.scale_num = eighths;
  c.scale_denom = 8;
  c.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  const std::size_t stride = std::size_t{c.output_width} * 3;
  std::unique_ptr<unsigned char[]> out(new unsigned char[stride * c.output_height]);
  std::vector<JSAMPROW> rows(c.output_height);
  for (JDIMENSION y = 0; y < c.output_height; ++y) rows[y] = out.get() + stride * y;
  while (c.output_scanline < c.output_height)
    jpeg_read_scanlines(&c, rows.data() + c.output_scanline, c.output_height - c.output_scanline);
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return out;
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Prepares the file for the screen and decodes it with the library alone,
// alternately; "vs_library" is the ratio of their processor times.
void PrepareAgainstLibrary(benchmark::State& state, const JpegFile& f, const FitRequest& screen) {
  const std::string& file = Photo(f);
  const TSize fitted = FitSize(f.w, f.h, screen);
  const unsigned eighths = ScaleCovering(f.w, f.h, fitted);
  double own = 0, library = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuNs();
    const TBitmap prepared = DecodeJpeg(file, &screen);
    benchmark::DoNotOptimize(prepared.Bits());
    const double t1 = ThreadCpuNs();
    state.PauseTiming();
    const double t2 = ThreadCpuNs();
    const auto plain = LibraryDecode(file, eighths);
    benchmark::DoNotOptimize(plain.get());
    const double t3 = ThreadCpuNs();
    state.ResumeTiming();
    own += t1 - t0;
    library += t3 - t2;
  }
  if (library > 0) state.counters["vs_library"] = own / library;
  state.counters["eighths"] = eighths;
}

constexpr FitRequest kScreen{1920, 1080, false};

// A full-screen display on the in-memory window, the first picture shown, as
// a tick finds it; the photo lies in its file system.
struct TickRig {
  static constexpr const char* kFile = "C:\\Pics\\big.jpg";
  headless::VirtualClock clock;
  headless::HeadlessControl control{0, 0, 1920, 1080};
  headless::HeadlessThreads threads{&clock};
  headless::MemoryFileSystem files;
  TDaskelscreen display{control, clock, threads};
  Frames& frames = Frames::For(1920, 1080);

  TickRig() {
    static const std::string photo = EncodePhoto(5120, 2880, false);
    files.AddFile(kFile, photo);
    control.SetAligned(true);
    control.SetBounds(0, 0, 1920, 1080);
    display.FFileSystem = &files;
    display.FFitToScreen = true;
    display.SetThreaded(false);
    display.SetStyle(0);
    display.LoadPictureFile(kFile);
    display.Execute();
    control.Update();
    // The transition is prepared (the outgoing picture taken from the
    // screen, the incoming one drawn) and then held where it starts.
    display.SetStyle(5);
    display.SetManual(true);
  }
};

// Times one tick per iteration, then two frame copies; "ratio" is the
// processor time of the ticks over that of the copies, "ms" a tick's mean.
void TimeTicks(benchmark::State& state, bool prepared) {
  TickRig rig;
  double ticks = 0, copies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPreparedPicture next;
    if (prepared) next = PreparePicture(&rig.files, TickRig::kFile, rig.display.PrepareRequest());
    state.ResumeTiming();
    const double t0 = ThreadCpuNs();
    if (prepared) rig.display.PlacePicture(std::move(next));
    else rig.display.LoadPictureFile(TickRig::kFile);
    rig.display.Execute();
    const double t1 = ThreadCpuNs();
    state.PauseTiming();
    if (!rig.display.Animating()) {
      state.SkipWithError("the tick started no transition");
      break;
    }
    rig.display.Stop();
    const double t2 = ThreadCpuNs();
    TwoCopies(rig.frames);
    benchmark::DoNotOptimize(rig.frames.frame.Bits());
    const double t3 = ThreadCpuNs();
    state.ResumeTiming();
    ticks += t1 - t0;
    copies += t3 - t2;
  }
  if (copies > 0) state.counters["ratio"] = ticks / copies;
  if (state.iterations() > 0) state.counters["ms"] = ticks / 1e6 / static_cast<double>(state.iterations());
}

struct Register {
  Register() {
    // The baseline of this pair: the whole picture decoded, then the plain
    // nearest-neighbour stretch the transitions use.
    WithMinTime(benchmark::RegisterBenchmark("pictures/big_jpeg_full_decode_nearest_fit/1080p", [](benchmark::State& state) {
      const std::string& file = BigPhoto();
      for (auto _ : state) {
        const TBitmap full = DecodeJpeg(file);
        const TSize size = FitSize(full.Width(), full.Height(), kScreen);
        TBitmap fitted(size.cx, size.cy);
        StretchCopy(fitted, fitted.Bounds(), full, full.Bounds());
        benchmark::DoNotOptimize(fitted.Bits());
      }
    })->Unit(benchmark::kMicrosecond), 1.0);
    WithMinTime(benchmark::RegisterBenchmark("pictures/big_jpeg_prepared_fit/1080p", [](benchmark::State& state) {
      const std::string& file = BigPhoto();
      for (auto _ : state) {
        const TBitmap fitted = DecodeJpeg(file, &kScreen);
        benchmark::DoNotOptimize(fitted.Bits());
      }
    })->Unit(benchmark::kMicrosecond), 1.0);
    WithMinTime(benchmark::RegisterBenchmark("sequencer/tick_placing_prepared_5120x2880/1080p",
                                             [](benchmark::State& state) { TimeTicks(state, true); })
                    ->Unit(benchmark::kMillisecond),
                1.0);
    WithMinTime(benchmark::RegisterBenchmark("sequencer/tick_decoding_5120x2880/1080p",
                                             [](benchmark::State& state) { TimeTicks(state, false); })
                    ->Unit(benchmark::kMillisecond),
                1.0);
    for (const JpegFile& f : kJpegFiles)
      for (const FrameSize& size : kSizes) {
        const FitRequest screen{size.w, size.h, false};
        const std::string name = std::string("pictures/jpeg_prepare_vs_library/") + f.name + "/" + size.name;
        WithMinTime(benchmark::RegisterBenchmark(name.c_str(), [f, screen](benchmark::State& state) {
          PrepareAgainstLibrary(state, f, screen);
        })->Unit(benchmark::kMillisecond), 1.0);
      }
  }
} registerPictures;

}  // namespace
}  // namespace imagesaver::bench
