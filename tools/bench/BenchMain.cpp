// Runs every registered benchmark, then prints each one's time as a ratio to
// the two-copy baseline of the same frame size, measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchCommon.h"

namespace imagesaver::bench {

// Fills w * 3 bytes in each row from a generator started at seed, so the same size and seed give
// the same noise in every run and timings stay comparable.
TBitmap Picture(int w, int h, int seed) {
  TBitmap b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.Row(y);
    for (int x = 0; x < w * 3; ++x) row[x] = static_cast<std::uint8_t>(rng());
  }
  return b;
}

// Builds the pictures of a size on first request and hands every later caller the same object. The
// map holds pointers, so a returned reference stays valid as sizes are added. Benchmarks of one
// size therefore draw into one shared frame, and nothing here locks it.
Frames& Frames::For(int w, int h) {
  static std::map<std::pair<int, int>, std::unique_ptr<Frames>> cache;
  auto& slot = cache[{w, h}];
  if (!slot) {
    slot = std::make_unique<Frames>();
    slot->oldPicture = Picture(w, h, 1);
    slot->newPicture = Picture(w, h, 2);
    slot->frame = TBitmap(w, h);
  }
  return *slot;
}

namespace {

std::vector<benchmark::internal::Benchmark*>& Timed() {
  // Registration happens in constructors of static objects across several source files, whose
  // order is not fixed. A function-local static exists by the first push_back, whichever runs
  // first.
  static std::vector<benchmark::internal::Benchmark*> all;
  return all;
}

}  // namespace

// A minimum time set on a benchmark takes precedence over the command-line flag, so each one is
// also remembered here for main to change.
benchmark::internal::Benchmark* WithMinTime(benchmark::internal::Benchmark* b, double seconds) {
  Timed().push_back(b);
  return b->MinTime(seconds);
}

void TwoCopies(Frames& f) {
  Draw(f.frame, 0, 0, f.oldPicture);
  Draw(f.frame, 0, 0, f.newPicture);
}

namespace {

// Counts the calling thread only: work a step hands to other threads is missing here and shows up
// in the wall-clock figure alone.
double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double WallNs() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Runs the step and the baseline in turn within each iteration, so a change in machine speed
// touches both sums alike. The baseline runs while the benchmark's timer is paused, which keeps it
// out of the reported time.
void TimeAgainstBaseline(benchmark::State& state, Frames& f, const std::function<void()>& step) {
  double own = 0, base = 0, ownWall = 0, baseWall = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuNs(), w0 = WallNs();
    step();
    benchmark::DoNotOptimize(f.frame.Bits());
    benchmark::ClobberMemory();
    const double c1 = ThreadCpuNs(), w1 = WallNs();
    state.PauseTiming();
    // Fresh readings, so that the cost of PauseTiming itself lands in neither sum.
    const double c2 = ThreadCpuNs(), w2 = WallNs();
    TwoCopies(f);
    benchmark::DoNotOptimize(f.frame.Bits());
    benchmark::ClobberMemory();
    const double c3 = ThreadCpuNs(), w3 = WallNs();
    state.ResumeTiming();
    own += c1 - c0;
    ownWall += w1 - w0;
    base += c3 - c2;
    baseWall += w3 - w2;
  }
  // Divides the totals rather than averaging per-frame ratios: 30 ms of steps over 20 ms of copies
  // gives 1.5. With an empty sum the counter is left out, which RatioReporter turns into 0.
  if (base > 0) state.counters["ratio"] = own / base;
  if (baseWall > 0) state.counters["wall_ratio"] = ownWall / baseWall;
}

void RegisterFrame(const std::string& name, int w, int h, std::function<void(Frames&)> fn) {
  // The lambda runs long after registration, so it holds fn by value. The frames are fetched
  // inside it, before the timed loop starts.
  WithMinTime(benchmark::RegisterBenchmark(name.c_str(), [fn, w, h](benchmark::State& state) {
                Frames& f = Frames::For(w, h);
                TimeAgainstBaseline(state, f, [&] { fn(f); });
              })->Unit(benchmark::kMicrosecond),
              0.2);
}

namespace {

// Remembers every result so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Result {
    std::string name;
    // Mean times per iteration in the unit the benchmark was registered with, so two results can
    // be divided only if their units agree; the baselines use microseconds.
    double realNs, cpuNs;
    double ratio = 0, wallRatio = 0;  // against the baseline timed alongside, when there was one
    double vsLibrary = 0;              // against a library's own work timed alongside
    double vsWithout = 0;              // against the same work without one step, timed alongside
  };
  std::vector<Result> results;
  // Prints through the base class, then keeps plain iteration runs. Failed runs and aggregates
  // such as mean or median are dropped, and an absent counter leaves its field at 0, meaning not
  // measured.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        Result result{r.benchmark_name(), r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        if (const auto c = r.counters.find("ratio"); c != r.counters.end()) result.ratio = c->second;
        if (const auto c = r.counters.find("wall_ratio"); c != r.counters.end()) result.wallRatio = c->second;
        if (const auto c = r.counters.find("vs_library"); c != r.counters.end()) result.vsLibrary = c->second;
        if (const auto c = r.counters.find("vs_without"); c != r.counters.end()) result.vsWithout = c->second;
        results.push_back(result);
      }
  }
};

// The frame size a benchmark name speaks of ("graphics/x/1080p/min_time:0.200"
// is a 1080p figure), or "" when it names none.
std::string SizeOf(const std::string& name) {
  for (const FrameSize& s : kSizes) {
    const std::string part = std::string("/") + s.name;
    const auto at = name.find(part);
    // The size must be a whole path segment: "/1080p" matches at the end or before a slash, but
    // not inside "/1080px".
    if (at != std::string::npos && (at + part.size() == name.size() || name[at + part.size()] == '/'))
      return s.name;
  }
  return "";
}

// The name without Google Benchmark's own suffixes such as "/min_time:0.200".
std::string ShortName(const std::string& name) {
  std::string out;
  std::size_t from = 0;
  // Equality lets a name ending in a slash yield one last empty piece, so "a/" stays "a/".
  while (from <= name.size()) {
    const auto slash = name.find('/', from);
    const std::string part = name.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    // A colon marks a suffix: "graphics/x/1080p/min_time:0.200" becomes "graphics/x/1080p".
    if (part.find(':') == std::string::npos) out += (out.empty() ? "" : "/") + part;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return out;
}

struct RegisterBaseline {
  RegisterBaseline() {
    for (const FrameSize& s : kSizes)
      RegisterFrame(std::string("baseline/two_copies/") + s.name, s.w, s.h, TwoCopies);
  }
} registerBaseline;

}  // namespace
}  // namespace imagesaver::bench

int main(int argc, char** argv) {
  using namespace imagesaver::bench;
  const std::string flag = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(flag, 0) == 0) {
      // Done before Initialize, which removes the flags it recognises from argv. Text that is no
      // number parses as 0 and leaves the registered times alone.
      const double seconds = std::strtod(argv[i] + flag.size(), nullptr);
      if (seconds > 0)
        for (benchmark::internal::Benchmark* b : Timed()) b->MinTime(seconds);
    }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The baseline of each size, found by its size whatever order the runs took.
  std::map<std::string, RatioReporter::Result> baseline;
  for (const auto& r : reporter.results)
    if (r.name.rfind("baseline/two_copies/", 0) == 0 && !SizeOf(r.name).empty()) baseline[SizeOf(r.name)] = r;
  std::printf("\nRatio to two full frame copies of the same size, timed between its own frames\n"
              "(processor time; wall-clock time in brackets, which other load on the machine inflates):\n");
  for (const auto& r : reporter.results) {
    // Baselines are the yardstick, and the other two kinds have tables of their own below.
    if (r.name.rfind("baseline/", 0) == 0 || r.vsLibrary > 0 || r.vsWithout > 0) continue;
    if (r.ratio > 0) {
      std::printf("  %-56s %6.2fx  (%5.2fx)\n", ShortName(r.name).c_str(), r.ratio, r.wallRatio);
      continue;
    }
    // Timed on its own: against the baseline benchmark of its size.
    const auto b = baseline.find(SizeOf(r.name));
    // Also taken by names without a size, since "" is never stored as a key.
    if (b == baseline.end()) continue;
    std::printf("  %-56s %6.2fx  (%5.2fx)  [baseline run apart]\n", ShortName(r.name).c_str(),
                r.cpuNs / b->second.cpuNs, r.realNs / b->second.realNs);
  }
  // A benchmark filter can leave a baseline out; this line explains the rows dropped above.
  for (const FrameSize& s : kSizes)
    if (baseline.find(s.name) == baseline.end()) std::printf("  (no baseline ran for %s)\n", s.name);
  bool header = false;
  for (const auto& r : reporter.results) {
    if (r.vsLibrary <= 0) continue;
    // The heading waits for the first matching row, so an empty table prints nothing.
    if (!header)
      std::printf("\nRatio to the library's own decode of the same file to the same scale, timed alternately\n"
                  "(processor time):\n");
    header = true;
    std::printf("  %-56s %6.2fx\n", ShortName(r.name).c_str(), r.vsLibrary);
  }
  // Reset so the next table prints its own heading.
  header = false;
  for (const auto& r : reporter.results) {
    if (r.vsWithout <= 0) continue;
    if (!header)
      std::printf("\nRatio to the same work without the step the name says (a colour profile converted),\n"
                  "timed alternately (processor time):\n");
    header = true;
    std::printf("  %-56s %6.2fx\n", ShortName(r.name).c_str(), r.vsWithout);
  }
  benchmark::Shutdown();
  return 0;
}
