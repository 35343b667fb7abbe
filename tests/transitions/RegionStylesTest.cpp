// The region styles whose shape does not depend on chance: rounded fronts,
// iris, blinds and triangles. The expected pixels come from the region
// primitives (checked against the platform elsewhere) and, for the blinds,
// from a per-pixel rule written here.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "TransitionTestSupport.h"
#include "graphics/Geometry.h"

namespace imagesaver::testing {
namespace {

struct Q { int W, H, X, Y, N, p; };

// Turns size, progress and step into the extents the shapes are built from. The longer side gets p
// percent and the other follows from that result, not from p, so rounding carries over. For 200 x
// 100 at p = 30, X = 60 and Y = 60 * 100 / 200 = 30.
Q Quantities(int W, int H, int p, int step) {
  Q q{W, H, 0, 0, 0, p};
  if (W >= H) { q.X = MulDiv(W, p, 100); q.Y = MulDiv(q.X, H, W); }
  else { q.Y = MulDiv(H, p, 100); q.X = MulDiv(q.Y, W, H); }
  q.N = MulDiv(W >= H ? W : H, step, 90);
  return q;
}

int Half(int v) { return v / 2; }

// Whether pixel (u, v) lies in the horizontal blinds of extent a across a
// side of length `length` (v counts along the strips' stacking direction).
bool InRowBlinds(int u, int v, int a, int mode, int band, int length) {
  // Up to a = length the first five lines of each ten grow; beyond it they are full and the excess
  // fills the gaps. Modes 1 and 5 start from the far side, 2 and 4 from the near side. Mode 3
  // grows both sets at once, from opposite sides.
  if (mode == 0) return false;
  const bool firstSet = v % 10 < 5;
  if (a <= length) {
    // Snaps a nearly full strip to full: with length 100 and band 9, an extent of 92 becomes 100
    // because 92 + 9 > 100. The gaps get no such snap.
    if (a + band > length) a = length;
    const bool fromRight = u >= length - a, fromLeft = u < a;
    switch (mode) {
      case 1: case 5: return firstSet && fromRight;
      case 2: case 4: return firstSet && fromLeft;
      case 3: return firstSet ? fromRight : fromLeft;
    }
    return false;
  }
  if (firstSet) return true;
  const int excess = a - length;
  switch (mode) {
    // Mode 4 changes sides here and so does mode 5, while 1 and 2 keep theirs.
    case 1: case 4: return u >= length - excess;
    case 2: case 5: return u < excess;
  }
  // Mode 3 has nothing left to fill here; Shape gives it single extents, which do not exceed the
  // side.
  return false;
}

bool InBlinds(int x, int y, int a, int b, int rows, int columns, int band, int W, int H) {
  // Columns are rows with x and y swapped, so their extent is measured against H. A pixel in
  // either set counts.
  return InRowBlinds(x, y, a, rows, band, W) || InRowBlinds(y, x, b, columns, band, H);
}

using Covered = std::function<bool(int, int)>;

Covered ByRegion(TRegion r) {
  return [r = std::move(r)](int x, int y) { return r.Contains(x, y); };
}
Covered Blinds(const Q& q, int a, int b, int rows, int columns, int band) {
  // The capture copies the Q behind the reference, so the function stays valid after the caller's
  // q is gone.
  return [=](int x, int y) { return InBlinds(x, y, a, b, rows, columns, band, q.W, q.H); };
}

TRegion Tri(int x1, int y1, int x2, int y2, int x3, int y3) {
  return TRegion::Triangle({x1, y1}, {x2, y2}, {x3, y3});
}
TRegion Joined(std::initializer_list<TRegion> rs) {
  TRegion out;
  for (const TRegion& r : rs) out.Unite(r);
  return out;
}

std::optional<Covered> Shape(int style, const Q& q) {
  const int W = q.W, H = q.H, X = q.X, Y = q.Y, N = q.N;
  const int hw = Half(W), hh = Half(H);
  switch (style) {
    // The left, top and bottom edges lie outside the frame, so only the rounded right edge is
    // seen. It moves by 2 * X: its tip reaches the far side about half way, and the rest of the
    // run is for the corners.
    case 58: return ByRegion(TRegion::RoundRect(-2 * W, -5, 2 * X, H + 5, 2 * W, 2 * W));
    case 59: return ByRegion(TRegion::RoundRect(W - 2 * X, -5, 3 * W, H + 5, 2 * W, 2 * W));
    case 60: return Blinds(q, 2 * X, 0, 1, 0, N);
    case 61: return Blinds(q, 2 * X, 0, 2, 0, N);
    case 62: return Blinds(q, 2 * X, 0, 4, 0, N);
    case 63: return Blinds(q, 2 * X, 0, 5, 0, N);
    case 64: return Blinds(q, X, 0, 3, 0, 0);
    case 69: return ByRegion(TRegion::RoundRect(-5, -2 * H, W + 5, 2 * Y, 2 * H, 2 * H));
    case 70: return ByRegion(TRegion::RoundRect(-5, H - 2 * Y, W + 5, 3 * H, 2 * H, 2 * H));
    case 71: return Blinds(q, 0, 2 * Y, 0, 1, N);
    case 72: return Blinds(q, 0, 2 * Y, 0, 2, N);
    case 73: return Blinds(q, 0, 2 * Y, 0, 4, N);
    case 74: return Blinds(q, 0, 2 * Y, 0, 5, N);
    case 75: return Blinds(q, 0, Y, 0, 3, 0);
    case 80: return ByRegion(TRegion::RoundRect(-2 * W, -2 * H, 2 * X, 2 * Y, 2 * W, 2 * H));
    case 81: return ByRegion(TRegion::RoundRect(W - 2 * X, -2 * H, 3 * W, 2 * Y, 2 * W, 2 * H));
    case 82: return ByRegion(TRegion::RoundRect(-2 * W, H - 2 * Y, 2 * X, 3 * H, 2 * W, 2 * H));
    case 83: return ByRegion(TRegion::RoundRect(W - 2 * X, H - 2 * Y, 3 * W, 3 * H, 2 * H, 2 * H));
    // Grows from the centre with corner ellipses nine tenths of its size. For W = 200 and X = 50
    // it spans columns 50 to 150 with ellipses 90 wide.
    case 84: return ByRegion(TRegion::RoundRect(hw - X, hh - Y, hw + X, hh + Y, 9 * X / 5, 9 * Y / 5));
    case 85: {
      // This is the part still showing the outgoing picture, hence the negation below. For W = 200
      // it spans -100 to 300 at X = 0, matches the frame's width at X = 100 and is empty at X =
      // 200.
      const TRegion shape = TRegion::RoundRect(X - hw, Y - hh, Half(3 * W) - X, Half(3 * H) - Y,
                                               9 * (W - X) / 5, 9 * (H - Y) / 5);
      return [shape](int x, int y) { return !shape.Contains(x, y); };
    }
    case 86: return Blinds(q, 2 * X, 2 * Y, 1, 1, N);
    case 87: return Blinds(q, 2 * X, 2 * Y, 1, 2, N);
    case 88: return Blinds(q, 2 * X, 2 * Y, 2, 1, N);
    case 89: return Blinds(q, 2 * X, 2 * Y, 2, 2, N);
    case 90: return Blinds(q, 2 * X, 2 * Y, 4, 4, N);
    case 91: return Blinds(q, 2 * X, 2 * Y, 4, 5, N);
    case 92: return Blinds(q, 2 * X, 2 * Y, 5, 4, N);
    case 93: return Blinds(q, 2 * X, 2 * Y, 5, 5, N);
    case 94: return Blinds(q, X, Y, 1, 3, N);
    case 95: return Blinds(q, X, Y, 2, 3, N);
    case 96: return Blinds(q, X, Y, 3, 1, N);
    case 97: return Blinds(q, X, Y, 3, 2, N);
    case 98: return Blinds(q, X, Y, 3, 3, 0);
    case 99:
      return [=](int x, int y) {
        return InBlinds(x, y, 2 * X, 2 * Y, 1, 1, N, W, H) && InBlinds(x, y, 2 * X, 2 * Y, 2, 2, N, W, H);
      };
    // With doubled legs the slanted side joins two opposite corners of the frame at half way and
    // passes through (W, H) at the end, which covers the whole frame.
    case 110: return ByRegion(Tri(0, 0, 2 * X, 0, 0, 2 * Y));
    case 111: return ByRegion(Tri(W, 0, W - 2 * X, 0, W, 2 * Y));
    case 112: return ByRegion(Tri(0, H, 2 * X, H, 0, H - 2 * Y));
    case 113: return ByRegion(Tri(W, H, W - 2 * X, H, W, H - 2 * Y));
    // Each triangle keeps one full side of the frame and widens until the two meet along the
    // diagonal from (0, 0) to (W, H).
    case 114: return ByRegion(Joined({Tri(0, H, 0, 0, X, H), Tri(W, H, W, 0, W - X, 0)}));
    case 115: return ByRegion(Joined({Tri(W, 0, 0, 0, W, Y), Tri(W, H, 0, H, 0, H - Y)}));
    case 116:
      // Four triangles share the centre and sweep clockwise, each along its own side from one
      // corner to the next.
      return ByRegion(Joined({Tri(hw, hh, 0, H, 0, H - Y), Tri(0, 0, X, 0, hw, hh),
                              Tri(W - X, H, hw, hh, W, H), Tri(hw, hh, W, 0, W, Y)}));
    case 117: {
      TRegion grid;
      // At the end the leg is W / 5, twice a cell's width, so each triangle covers its cell just
      // as style 110 covers the frame.
      const int leg = X / 5, E = MulDiv(leg, H, W);
      for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
          const int x = j * W / 10, y = i * H / 10;
          grid.Unite(Tri(x, y, x + leg, y, x, y + E));
        }
      return ByRegion(grid);
    }
  }
  // The test asserts on this before using the shape, so a listed style without a case fails there.
  return std::nullopt;
}

class DeterministicRegionStyles : public ::testing::TestWithParam<int> {};

TEST_P(DeterministicRegionStyles, FramesShowTheIncomingPictureExactlyInsideTheShape) {
  const int style = GetParam();
  for (const Size& size : TestSizes()) {
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (int p : {0, 1, 10, 30, 50, 70, 99, 100}) {
      for (int step : {4, 1, 10}) {
        const Q q = Quantities(size.w, size.h, p, step);
        const auto shape = Shape(style, q);
        ASSERT_TRUE(shape.has_value()) << style;
        // The two ends are compared with the plain pictures, so they must be exact whatever the
        // shape formulas give.
        const TBitmap expected =
            p == 0 ? o : p == 100 ? n : Through(o, n, *shape);
        const Rendered r = Render(o, n, style, p, step);
        EXPECT_TRUE(r.frame.SamePixels(expected))
            << "style " << style << " " << size.name << " p=" << p << " step=" << step << ": "
            << FirstDifference(r.frame, expected);
        // One rectangle for the whole frame is expected at each progress, even at 0 where nothing
        // changes.
        ASSERT_EQ(r.invalidated.size(), 1u);
        EXPECT_EQ(r.invalidated[0], Rect(0, 0, size.w, size.h));
      }
    }
  }
}

std::vector<int> DeterministicStyles() {
  std::vector<int> s = {58, 59, 60, 61, 62, 63, 64, 69, 70, 71, 72, 73, 74, 75};
  for (int i = 80; i <= 99; ++i) s.push_back(i);
  for (int i = 110; i <= 117; ++i) s.push_back(i);
  return s;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeterministicRegionStyles, ::testing::ValuesIn(DeterministicStyles()));

TEST(CrossedBlinds, AtFirstOnlySquaresWhereStripsCrossNearTwoCorners) {
  // 200 x 200, step 1: N = 2; at p = 5 both extents are 20. Only rows grown
  // from the right crossing columns grown from the top (top-right), and rows
  // from the left crossing columns from the bottom (bottom-left), lie in both sets.
  const TBitmap o = Distinct(200, 200, 1), n = Distinct(200, 200, 2);
  const Rendered r = Render(o, n, 99, 5, 1);
  int shown = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (r.frame.Pixel(x, y) == n.Pixel(x, y)) {
        ++shown;
        // Rows from the right and rows from the left cannot overlap while both are 20 long, and
        // the same goes for columns. That leaves only a row of one set crossing a column of the
        // other.
        const bool topRight = x >= 180 && y < 20, bottomLeft = x < 20 && y >= 180;
        EXPECT_TRUE(topRight || bottomLeft) << x << "," << y;
        EXPECT_LT(x % 10, 5);
        EXPECT_LT(y % 10, 5);
      }
  EXPECT_EQ(shown, 2 * 4 * 25);  // two 2 x 2 groups of 5 x 5 squares
}

}  // namespace
}  // namespace imagesaver::testing
