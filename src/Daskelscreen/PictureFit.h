#pragma once
// Fitting a picture to the control: the size it gets, and the resampling
// that produces it. A picture stays on screen for seconds, so the fit uses
// area averaging rather than the nearest-neighbour copies of the transitions.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Daskelscreen/DecodeLimits.h"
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
  friend bool operator==(const FitRequest&, const FitRequest&) = default;
};

// The size of a pw x ph picture fitted to the control: unchanged when it
// already fits (and enlarge is off) or the control is empty; otherwise the
// largest size of the same aspect within the control, the other side
// truncated, never below one pixel.
TSize FitSize(int pw, int ph, const FitRequest& fit);

// src scaled to width x height: each destination pixel is the average of the
// source area it covers (weighted by coverage at the edges). Once cancel is
// set, it stops with a PictureError at the next row.
TBitmap ResampleArea(const TBitmap& src, int width, int height, const std::atomic<bool>* cancel = nullptr);

// The same averaging for a picture that shrinks in both directions, fed one
// source row at a time from the top: each row is added into the (at most
// two) destination rows it covers, and a destination row is filtered across
// once it is complete. A decoder can feed it as it decodes, so the picture
// never exists at its decoded size, and only the destination rows are
// filtered across.
class TRowResampler {
 public:
  // Requires 0 < width <= srcWidth and 0 < height <= srcHeight.
  TRowResampler(int srcWidth, int srcHeight, int width, int height);
  ~TRowResampler();
  TRowResampler(const TRowResampler&) = delete;
  TRowResampler& operator=(const TRowResampler&) = delete;

  // The next source row: srcWidth blue-green-red pixels.
  void AddRow(const std::uint8_t* row);
  // The result, once every source row has been added.
  TBitmap Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether fit shrinks a width x height picture (and enlarges it nowhere).
bool FitShrinks(int width, int height, const FitRequest* fit);

// The rows of a decoded picture, written top to bottom. With a fit that
// shrinks the picture they go straight into the averaging, so the picture
// never exists at its decoded size (a bitmap that size takes long to make
// before a single row is decoded, and is then thrown away); otherwise they
// make a bitmap of that size, which the caller fits.
class TPictureRows {
 public:
  TPictureRows(int width, int height, const FitRequest* fit);
  // Whether the rows are averaged as they come: each must then be written
  // whole, and in order.
  bool Shrinking() const { return resampler_ != nullptr; }
  // Where row y is written: width blue-green-red pixels.
  std::uint8_t* Row(int y) { return resampler_ ? line_.data() : bitmap_.Row(y); }
  // Row y is written. Neither this nor Row throws or allocates.
  void Done(int) {
    if (resampler_) resampler_->AddRow(line_.data());
  }
  // Once every row is done: the picture, fitted when shrinking.
  TBitmap Finish() { return resampler_ ? resampler_->Finish() : std::move(bitmap_); }

 private:
  std::unique_ptr<TRowResampler> resampler_;
  std::vector<std::uint8_t> line_;
  TBitmap bitmap_;
};

// A picture that had to be decoded whole (its rows came in another order),
// shrunk as TPictureRows would have shrunk it.
TBitmap ShrinkToFit(TBitmap picture, const FitRequest* fit, const std::atomic<bool>* cancel);

// What fills the screen around a picture that leaves it uncovered: the
// picture scaled to cover the canvas (centred, the overhang cut off),
// blurred and darkened, so the bars beside a portrait photo show its own
// colours. Written over all of canvas but covered, where the caller then
// draws the picture (empty: all of it). The blur runs on a copy a
// thirty-second of the size, scaled up smoothly: the cost is about that of
// writing the canvas once. Once cancel is set, it stops with a PictureError
// at the next row, the canvas written as far as it got.
void FillBlurredCover(TBitmap& canvas, const TBitmap& picture, const Rect& covered = {},
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace imagesaver
