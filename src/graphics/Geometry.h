#pragma once
// Integer geometry shared by every drawing routine: half-open rectangles,
// MulDiv and half. One definition each, so rounding cannot drift apart.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace imagesaver {

// Colours are 32-bit values with the red byte lowest (0 black, 0xFFFFFF white).
using TColor = std::uint32_t;

constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// a * b / c with a 64-bit intermediate, rounded to nearest, halves away from
// zero. A zero divisor, or a result that does not fit 32 bits, answers -1 as
// the Windows function does.
constexpr int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t num = static_cast<std::int64_t>(a) * b;
  std::int64_t den = c;
  if (den < 0) { num = -num; den = -den; }
  std::int64_t q = (num >= 0 ? num + den / 2 : num - den / 2) / den;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

// v / 2 truncated toward zero: half(7) = 3, half(-7) = -3.
constexpr int half(int v) { return v / 2; }

struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Covers left <= x < right, top <= y < bottom.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

  // Ends put in order, as a region takes a rectangle.
  constexpr Rect Normalized() const {
    return Rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom));
  }
  constexpr Rect Offset(int dx, int dy) const {
    return Rect(left + dx, top + dy, right + dx, bottom + dy);
  }
  // Empty when the two do not meet (then all fields 0).
  constexpr Rect Intersect(const Rect& o) const {
    Rect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom));
    return r.IsEmpty() ? Rect() : r;
  }
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr Rect BoundingRect(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? Rect() : b;
  if (b.IsEmpty()) return a;
  return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom));
}

// The parts of area outside hole: at most four bands.
inline std::vector<Rect> Subtract(const Rect& area, const Rect& hole) {
  const Rect h = hole.Intersect(area);
  if (h.IsEmpty()) return {area};
  std::vector<Rect> parts;
  if (h.top > area.top) parts.emplace_back(area.left, area.top, area.right, h.top);
  if (h.left > area.left) parts.emplace_back(area.left, h.top, h.left, h.bottom);
  if (h.right < area.right) parts.emplace_back(h.right, h.top, area.right, h.bottom);
  if (h.bottom < area.bottom) parts.emplace_back(area.left, h.bottom, area.right, area.bottom);
  return parts;
}

// Coordinates far beyond any bitmap are pulled in to +-2^29, so that widths,
// heights and offsets of any rectangle stay inside 32 bits.
constexpr int CoordLimit = 1 << 29;
constexpr int ClampCoord(int v) { return std::clamp(v, -CoordLimit, CoordLimit); }
constexpr Rect ClampCoords(const Rect& r) {
  return Rect(ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom));
}

}  // namespace imagesaver
