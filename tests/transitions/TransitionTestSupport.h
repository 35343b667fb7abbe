#pragma once
// Small pictures with a distinct colour in every pixel, and one frame
// composed the way the display component composes it.
#include <string>
#include <vector>

#include "Daskelscreen/RenderFrame.h"
#include "graphics/Bitmap.h"
#include "graphics/Region.h"

namespace imagesaver::testing {

// Every pixel of every picture made here differs (up to 65536 pixels): red
// and green hold the pixel's index, blue says which picture.
inline TBitmap Distinct(int w, int h, int which) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      b.SetPixel(x, y, RGB(i & 0xFF, (i >> 8) & 0xFF, which));
    }
  return b;
}

struct Size { int w, h; const char* name; };
// Wide, tall and square pictures, one of them narrower than 50 pixels.
inline const std::vector<Size>& TestSizes() {
  static const std::vector<Size> sizes = {{120, 60, "wide"}, {40, 20, "narrowWide"}, {60, 120, "tall"},
                                          {30, 30, "square"}, {47, 47, "oddSquare"}};
  return sizes;
}
inline const std::vector<int>& TestProgress() {
  static const std::vector<int> p = {0, 1, 50, 99, 100};
  return p;
}

struct Rendered {
  TBitmap frame;
  std::vector<Rect> invalidated;
  int updates = 0;
  std::uint8_t progress = 0;
};

inline Rendered Render(const TBitmap& oldPicture, const TBitmap& newPicture, int style, int p, int step = 4) {
  Rendered r;
  r.frame = TBitmap(newPicture.Width(), newPicture.Height());
  r.progress = static_cast<std::uint8_t>(p);
  FrameContext f;
  f.oldBitmap = &oldPicture;
  f.newBitmap = &newPicture;
  f.frame = &r.frame;
  f.progress = &r.progress;
  f.style = style;
  f.step = step;
  f.invalidate = [&](const Rect& rc) { r.invalidated.push_back(rc); };
  f.update = [&] { ++r.updates; };
  RenderFrame(f);
  return r;
}

// The first pixel where two bitmaps differ, for a readable failure.
inline std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

// The frame that shows newPicture exactly where covered(x, y) holds.
template <typename F>
TBitmap Through(const TBitmap& oldPicture, const TBitmap& newPicture, F covered) {
  TBitmap out = oldPicture;
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x)
      if (covered(x, y)) out.SetPixel(x, y, newPicture.Pixel(x, y));
  return out;
}

}  // namespace imagesaver::testing
