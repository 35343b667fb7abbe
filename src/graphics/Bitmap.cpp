/*
 * Sizes 24-bit bitmaps, reads and writes their pixels, and copies or tiles one onto another. The
 * drawing routines first clip to the bitmaps and then work row by row on three bytes per pixel,
 * leaving the row padding alone. Draw and TileDraw both end in CopyRect, while DrawTransparent has
 * its own loop because it must test each pixel. SetSize replaces the pixel buffer, so row pointers
 * taken before it must not be used afterwards.
 */
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace imagesaver {

// Clears to black even when the size stays the same. If one side is 0 the other is still
// remembered, but no pixels are held.
void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == 0 || height == 0) {
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
    pixels_.clear();
    pixels_.shrink_to_fit();
    return;
  }
  // Rounds the row up to a multiple of 4: width 5 needs 15 bytes and gets 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // Dividing avoids an overflow that stride * height could have. The check precedes every member
  // change, so this exception leaves the bitmap as it was.
  if (stride > MaxBytes || static_cast<std::size_t>(height) > MaxBytes / stride)
    throw std::length_error("bitmap too large");
  width_ = width;
  height_ = height;
  stride_ = static_cast<int>(stride);
  pixels_.assign(stride * static_cast<std::size_t>(height), 0);
}

TColor TBitmap::Pixel(int x, int y) const {
  // Outside the bitmap the answer is 0, which a caller cannot tell from a black pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const std::uint8_t* p = Row(y) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = Row(y) + x * 3;
  p[0] = BlueOf(c);
  p[1] = GreenOf(c);
  p[2] = RedOf(c);
}

void TBitmap::Fill(const Rect& r, TColor c) {
  const Rect clip = r.Intersect(Bounds());
  if (clip.IsEmpty()) return;
  const std::uint8_t px[3] = {BlueOf(c), GreenOf(c), RedOf(c)};
  std::uint8_t* first = Row(clip.top) + clip.left * 3;
  const int n = clip.Width();
  // With three equal bytes (black, white, greys) a row can be set bytewise; other colours are laid
  // out once in the first row, which is then copied to the rows below.
  if (px[0] == px[1] && px[1] == px[2]) {
    for (int y = clip.top; y < clip.bottom; ++y) std::memset(Row(y) + clip.left * 3, px[0], n * 3);
    return;
  }
  for (int i = 0; i < n; ++i) std::memcpy(first + i * 3, px, 3);
  for (int y = clip.top + 1; y < clip.bottom; ++y) std::memcpy(Row(y) + clip.left * 3, first, n * 3);
}

// Compares width * 3 bytes of each row, so differing padding does not count.
bool TBitmap::SamePixels(const TBitmap& o) const {
  if (width_ != o.width_ || height_ != o.height_) return false;
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(Row(y), o.Row(y), static_cast<std::size_t>(width_) * 3) != 0) return false;
  return true;
}

void CopyRect(TBitmap& dst, int x, int y, const TBitmap& src, const Rect& s) {
  // Clip the source to src, then the shifted destination to dst, in 64 bits.
  std::int64_t sl = std::max<std::int64_t>(s.left, 0), st = std::max<std::int64_t>(s.top, 0);
  std::int64_t sr = std::min<std::int64_t>(s.right, src.Width());
  std::int64_t sb = std::min<std::int64_t>(s.bottom, src.Height());
  std::int64_t dl = std::int64_t{x} + (sl - s.left), dt = std::int64_t{y} + (st - s.top);
  // What is cut off the destination's left is skipped in the source. Ten columns drawn at x = -2
  // on a bitmap 5 wide start at source column 2, and sr below becomes 2 + 5 = 7, so 5 columns are
  // copied.
  if (dl < 0) { sl -= dl; dl = 0; }
  if (dt < 0) { st -= dt; dt = 0; }
  sr = std::min<std::int64_t>(sr, sl + (dst.Width() - dl));
  sb = std::min<std::int64_t>(sb, st + (dst.Height() - dt));
  if (sr <= sl || sb <= st) return;
  const std::size_t bytes = static_cast<std::size_t>(sr - sl) * 3;
  for (std::int64_t row = 0; row < sb - st; ++row)
    std::memmove(dst.Row(static_cast<int>(dt + row)) + dl * 3,
                 src.Row(static_cast<int>(st + row)) + sl * 3, bytes);
}

void Draw(TBitmap& dst, int x, int y, const TBitmap& src) { CopyRect(dst, x, y, src, src.Bounds()); }

void DrawTransparent(TBitmap& dst, int x, int y, const TBitmap& src, TColor transparent) {
  const std::int64_t l = std::max<std::int64_t>(x, 0), t = std::max<std::int64_t>(y, 0);
  const std::int64_t r = std::min<std::int64_t>(std::int64_t{x} + src.Width(), dst.Width());
  const std::int64_t b = std::min<std::int64_t>(std::int64_t{y} + src.Height(), dst.Height());
  // Only the three colour bytes are compared; the top byte of transparent has no effect.
  const std::uint8_t key[3] = {BlueOf(transparent), GreenOf(transparent), RedOf(transparent)};
  for (std::int64_t dy = t; dy < b; ++dy) {
    const std::uint8_t* s = src.Row(static_cast<int>(dy - y));
    std::uint8_t* d = dst.Row(static_cast<int>(dy));
    for (std::int64_t dx = l; dx < r; ++dx) {
      const std::uint8_t* sp = s + (dx - x) * 3;
      if (sp[0] != key[0] || sp[1] != key[1] || sp[2] != key[2]) std::memcpy(d + dx * 3, sp, 3);
    }
  }
}

namespace {

// Rounds down where C++ division truncates toward zero: -1 by 10 gives -1, not 0. A clip ending
// just before R therefore yields a last tile of -1 and an empty loop.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

void TileDraw(TBitmap& Canvas, const Rect& R, const TBitmap* Graphic) {
  TileDraw(Canvas, R, Graphic, Canvas.Bounds());
}

void TileDraw(TBitmap& Canvas, const Rect& R, const TBitmap* Graphic, const Rect& clip) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  const Rect c = clip.Intersect(Canvas.Bounds());
  if (c.IsEmpty()) return;
  const int gw = Graphic->Width(), gh = Graphic->Height();
  // The loops include these indexes, which gives the extra tile: height 100 with tiles 30 high
  // makes rows 3, so tiles 0 to 3 reach down to 120.
  const std::int64_t rows = R.Height() / gh, cols = R.Width() / gw;
  // Only the tiles that meet the clip.
  const std::int64_t i0 = std::max<std::int64_t>(0, FloorDiv(std::int64_t{c.top} - R.top, gh));
  const std::int64_t i1 = std::min<std::int64_t>(rows, FloorDiv(std::int64_t{c.bottom} - 1 - R.top, gh));
  const std::int64_t j0 = std::max<std::int64_t>(0, FloorDiv(std::int64_t{c.left} - R.left, gw));
  const std::int64_t j1 = std::min<std::int64_t>(cols, FloorDiv(std::int64_t{c.right} - 1 - R.left, gw));
  for (std::int64_t i = i0; i <= i1; ++i) {
    for (std::int64_t j = j0; j <= j1; ++j) {
      const int x = static_cast<int>(R.left + j * gw), y = static_cast<int>(R.top + i * gh);
      const Rect t = Rect(x, y, x + gw, y + gh).Intersect(c);
      if (t.IsEmpty()) continue;
      // t is in canvas coordinates; shifting it by the tile's origin gives the part of Graphic to
      // copy. A tile at x = 30 clipped at 40 starts from column 10.
      CopyRect(Canvas, t.left, t.top, *Graphic, t.Offset(-x, -y));
    }
  }
}

}  // namespace imagesaver
