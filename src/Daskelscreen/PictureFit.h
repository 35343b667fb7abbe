#pragma once
// Fitting a picture to the control: the size it gets, and the resampling
// that produces it. A picture stays on screen for seconds, so the fit uses
// area averaging rather than the nearest-neighbour copies of the transitions.
#include "graphics/Bitmap.h"

namespace imagesaver {

struct TSize {
  int cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// The control a picture will be fitted to; enlarge also scales pictures up
// that already fit.
struct FitRequest {
  int width = 0, height = 0;
  bool enlarge = false;
};

// The size of a pw x ph picture fitted to the control: unchanged when it
// already fits (and enlarge is off) or the control is empty; otherwise the
// largest size of the same aspect within the control, the other side
// truncated, never below one pixel.
TSize FitSize(int pw, int ph, const FitRequest& fit);

// src scaled to width x height: each destination pixel is the average of the
// source area it covers (weighted by coverage at the edges).
TBitmap ResampleArea(const TBitmap& src, int width, int height);

}  // namespace imagesaver
