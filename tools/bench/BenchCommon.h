#pragma once
// What every benchmark shares: frame sizes, test pictures, and the baseline
// that every figure is reported against (two full copies of a 24-bit frame:
// the old picture into the frame, then the new picture over it).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "graphics/Bitmap.h"

namespace imagesaver::bench {

struct FrameSize { int w, h; const char* name; };
inline constexpr FrameSize kSizes[] = {{1920, 1080, "1080p"}, {3840, 2160, "2160p"}};

// A picture with varied content, so no copy can take a shortcut.
TBitmap Picture(int w, int h, int seed);

// A JPEG of smooth light and colour with fine grain, as in a photo, at
// quality 90.
std::string EncodePhoto(int w, int h, bool progressive = false);

// The old and new pictures and the frame of one size, made once.
struct Frames {
  TBitmap oldPicture, newPicture, frame;
  static Frames& For(int w, int h);
};

// The baseline: the old picture, then the new one, copied into the frame.
void TwoCopies(Frames& f);

// Runs the benchmark loop over step, timing two frame copies of f after
// every step, and reports the ratio of the two in counters "ratio"
// (processor time) and "wall_ratio". Timed side by side, both figures move
// alike when the machine speeds up or slows down during the run.
void TimeAgainstBaseline(benchmark::State& state, Frames& f, const std::function<void()>& step);

// Gives a benchmark its minimum time. --benchmark_min_time on the command
// line overrides it for every benchmark (left alone, Google Benchmark lets a
// benchmark's own setting win over the flag).
benchmark::internal::Benchmark* WithMinTime(benchmark::internal::Benchmark* b, double seconds);

// Registers a benchmark reported as a ratio to the baseline of the same
// frame size, timed alongside. fn runs one whole frame.
void RegisterFrame(const std::string& name, int w, int h, std::function<void(Frames&)> fn);

}  // namespace imagesaver::bench
