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

// The old and new pictures and the frame of one size, made once.
struct Frames {
  TBitmap oldPicture, newPicture, frame;
  static Frames& For(int w, int h);
};

// Registers a benchmark whose time is later reported as a ratio to the
// baseline of the same frame size. fn runs one whole frame.
void RegisterFrame(const std::string& name, int w, int h, std::function<void(Frames&)> fn);

}  // namespace imagesaver::bench
