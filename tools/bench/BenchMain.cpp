// Runs every registered benchmark, then prints each one's time as a ratio to
// the two-copy baseline of the same frame size, measured in the same run.
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "BenchCommon.h"

namespace imagesaver::bench {

TBitmap Picture(int w, int h, int seed) {
  TBitmap b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.Row(y);
    for (int x = 0; x < w * 3; ++x) row[x] = static_cast<std::uint8_t>(rng());
  }
  return b;
}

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

void RegisterFrame(const std::string& name, int w, int h, std::function<void(Frames&)> fn) {
  benchmark::RegisterBenchmark(name.c_str(), [fn, w, h](benchmark::State& state) {
    Frames& f = Frames::For(w, h);
    for (auto _ : state) {
      fn(f);
      benchmark::DoNotOptimize(f.frame.Bits());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

namespace {

// Remembers every result so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Result { std::string name; double ns; };
  std::vector<Result> results;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred) results.push_back({r.benchmark_name(), r.GetAdjustedRealTime()});
  }
};

struct RegisterBaseline {
  RegisterBaseline() {
    for (const FrameSize& s : kSizes)
      RegisterFrame(std::string("baseline/two_copies/") + s.name, s.w, s.h, [](Frames& f) {
        Draw(f.frame, 0, 0, f.oldPicture);
        Draw(f.frame, 0, 0, f.newPicture);
      });
  }
} registerBaseline;

}  // namespace
}  // namespace imagesaver::bench

int main(int argc, char** argv) {
  using namespace imagesaver::bench;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double> baseline;
  for (const auto& r : reporter.results)
    if (r.name.rfind("baseline/two_copies/", 0) == 0) baseline[r.name.substr(20)] = r.ns;
  std::printf("\nRatio to two full frame copies of the same size, same run:\n");
  for (const auto& r : reporter.results) {
    const auto slash = r.name.rfind('/');
    std::string size = slash == std::string::npos ? "" : r.name.substr(slash + 1);
    // Names may carry a trailing parameter after the size; find the size part.
    for (const FrameSize& s : kSizes)
      if (r.name.find(std::string("/") + s.name) != std::string::npos) size = s.name;
    const auto b = baseline.find(size);
    if (b == baseline.end() || r.name.rfind("baseline/", 0) == 0) continue;
    std::printf("  %-60s %6.2fx\n", r.name.c_str(), r.ns / b->second);
  }
  benchmark::Shutdown();
  return 0;
}
