#pragma once
// 24-bit bitmaps in the memory layout of a Windows DIB: blue-green-red bytes,
// rows padded to 4 bytes, stored top-down, so a port can hand the pixels to
// the system without converting them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/Geometry.h"

namespace imagesaver {

class TBitmap {
 public:
  // Largest pixel buffer a bitmap may hold; larger sizes throw std::length_error.
  static constexpr std::size_t MaxBytes = std::size_t{1} << 30;

  TBitmap() = default;
  TBitmap(int width, int height) { SetSize(width, height); }

  // New contents are black. Negative sizes are taken as 0.
  void SetSize(int width, int height);
  void Release() { SetSize(0, 0); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  Rect Bounds() const { return Rect(0, 0, width_, height_); }
  int Stride() const { return stride_; }
  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

  std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::uint8_t* Bits() { return pixels_.data(); }
  const std::uint8_t* Bits() const { return pixels_.data(); }
  std::size_t ByteSize() const { return pixels_.size(); }

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  // Fills the part of r that lies on the bitmap.
  void Fill(const Rect& r, TColor c);
  void Fill(TColor c) { Fill(Bounds(), c); }

  // The canvas lock: a bitmap being drawn may not be released (TryLock fails
  // while another holder has it).
  bool TryLock() { return !locked_.exchange(true); }
  void Lock() { while (locked_.exchange(true)) {} }
  void Unlock() { locked_.store(false); }

  bool SamePixels(const TBitmap& o) const;

  TBitmap(const TBitmap& o) : width_(o.width_), height_(o.height_), stride_(o.stride_), pixels_(o.pixels_) {}
  TBitmap& operator=(const TBitmap& o) {
    width_ = o.width_; height_ = o.height_; stride_ = o.stride_; pixels_ = o.pixels_;
    return *this;
  }
  TBitmap(TBitmap&& o) noexcept
      : width_(o.width_), height_(o.height_), stride_(o.stride_), pixels_(std::move(o.pixels_)) {
    o.width_ = o.height_ = o.stride_ = 0;
  }
  TBitmap& operator=(TBitmap&& o) noexcept {
    width_ = o.width_; height_ = o.height_; stride_ = o.stride_; pixels_ = std::move(o.pixels_);
    o.width_ = o.height_ = o.stride_ = 0;
    return *this;
  }

 private:
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::atomic<bool> locked_{false};
};

// Copies all of src with its top-left at (x, y) of dst, clipped to dst.
void Draw(TBitmap& dst, int x, int y, const TBitmap& src);
// Copies rectangle s of src to the same-sized rectangle at (x, y) of dst, clipped to both.
void CopyRect(TBitmap& dst, int x, int y, const TBitmap& src, const Rect& s);
// Like Draw, but pixels of src equal to transparent are left out.
void DrawTransparent(TBitmap& dst, int x, int y, const TBitmap& src, TColor transparent);
// Tiles Graphic from the top-left of R, one tile past its right and bottom
// edges; the tiles are clipped by the canvas and by clip.
void TileDraw(TBitmap& Canvas, const Rect& R, const TBitmap* Graphic);
void TileDraw(TBitmap& Canvas, const Rect& R, const TBitmap* Graphic, const Rect& clip);

// Nearest-neighbour stretch copy with StretchBlt's arguments: the source
// rectangle (sx, sy, sw, sh) of src onto the destination (dx, dy, dw, dh) of
// dst; a negative destination extent draws mirrored along that axis. Each
// destination pixel takes the source pixel under its centre. Empty rectangles
// draw nothing; everything is clipped to both bitmaps. Where the source
// rectangle reaches past src, the part inside it is drawn, as StretchBlt
// draws it: every destination pixel whose share of the source lies partly on
// src, from the nearest pixel of src when its centre falls off it.
void StretchCopy(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                 int sw, int sh);
// The same for two rectangles: source s of src onto destination d of dst.
void StretchCopy(TBitmap& dst, const Rect& d, const TBitmap& src, const Rect& s);
// A nearest-neighbour stretch of s (of src) onto d (of dst) that writes only
// the pixels inside clip; those pixels come out exactly as a full StretchCopy
// would leave them. Extents are positive.
void StretchCopyClipped(TBitmap& dst, const Rect& d, const TBitmap& src, const Rect& s,
                        const Rect& clip);

}  // namespace imagesaver
