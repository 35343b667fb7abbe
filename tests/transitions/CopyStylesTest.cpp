// The copy styles 1..57: every frame rebuilt here from the style's own
// rectangles, with stretched parts drawn by the plain stretch copy and the
// fold band mirrored by hand.
#include <gtest/gtest.h>

#include <vector>

#include "TransitionTestSupport.h"
#include "graphics/Geometry.h"

namespace imagesaver::testing {
namespace {

// Rectangles leave out their right and bottom edges, so Rect(0, 0, W, H) covers W columns. The
// source s is stretched onto d, which may reach outside the picture; the flips are set just for
// the fold bands of styles 14, 15, 31 and 32.
struct Part {
  Rect d, s;
  bool flipX = false, flipY = false;
};

// Integer division drops the fraction towards zero, also for the negative values style 57 passes
// in: Half(-29) is -14, not -15.
int Half(int v) { return v / 2; }

// The band is a tenth of the side, but shrinks to half the extent near the start and half the
// remainder near the end. On a side of 100, extents 10, 50 and 90 give 5, 10 and 5. Edge plus two
// bands therefore stays inside the picture, and at extents 0 and 100 the band is empty.
int Band(int extent, int side) {
  if (extent < side / 5) return Half(extent);
  if (side - extent < side / 5) return Half(side - extent);
  return side / 10;
}

// The rectangles of every copy style at extents X, Y on a W x H picture, in
// drawing order; the last part is the one the frame is finished with.
std::vector<Part> Parts(int style, int W, int H, int X, int Y) {
  const Rect all(0, 0, W, H);
  // Three ways to build a part: same uncovers the picture in place, into squeezes the whole
  // picture into d, and ds pairs a destination with its own source. When d is as large as the
  // picture, into only shifts it.
  auto same = [](int l, int t, int r, int b) { return Part{Rect(l, t, r, b), Rect(l, t, r, b)}; };
  auto into = [&](int l, int t, int r, int b) { return Part{Rect(l, t, r, b), all}; };
  auto ds = [](Rect d, Rect s) { return Part{d, s}; };
  const int hx = Half(X), hy = Half(Y), hw = Half(W), hh = Half(H);
  const int bx = Band(X, W), by = Band(Y, H);
  switch (style) {
    case 1: return {into(W - X, 0, W, H)};
    case 2: return {into(0, 0, X, H)};
    case 3: return {into(W - X, 0, 2 * W - X, H)};
    case 4: return {into(X - W, 0, X, H)};
    case 5: return {same(0, 0, X, H)};
    case 6: return {same(W - X, 0, W, H)};
    // The first X columns are magnified over 2W - X columns, so part of them lies outside the
    // picture. With W = 40 and X = 10, columns 0..9 cover 0..69, seven times enlarged; at X = W
    // the scale is back to one.
    case 7: return {ds({0, 0, 2 * W - X, H}, {0, 0, X, H})};
    case 8: return {ds({X - W, 0, W, H}, {W - X, 0, W, H})};
    // W - X and W + X are both even or both odd, so their halves lie exactly X apart and the
    // centred source keeps its full width: W = 41 and X = 10 give 15 to 25.
    case 9: return {ds({X - W, 0, 2 * W - X, H}, {Half(W - X), 0, Half(W + X), H})};
    case 10: return {into(Half(W - X), 0, Half(W + X), H)};
    case 11: return {same(Half(W - X), 0, Half(W + X), H)};
    // The extra column makes the halves overlap when W is odd, leaving no gap in the middle. It
    // also means the first half is one column wide even at X = 0.
    case 12: return {same(0, 0, hx + 1, H), same(W - hx - 1, 0, W, H)};
    case 13: return {ds({0, 0, hx + 1, H}, {0, 0, hw + 1, H}), ds({W - hx - 1, 0, W, H}, {hw, 0, W, H})};
    // The band behind the edge takes the columns one band further on, turned around. It comes
    // before the uncovered part because the last part is treated differently at both ends of the
    // transition.
    case 14: return {Part{{X, 0, X + bx, H}, {X + bx, 0, X + 2 * bx, H}, true}, same(0, 0, X, H)};
    case 15: return {Part{{W - X - bx, 0, W - X, H}, {W - X - 2 * bx, 0, W - X - bx, H}, true}, same(W - X, 0, W, H)};
    // A strip of W / 20 columns just past the edge is smeared over everything still covered: W =
    // 140 and X = 70 stretch columns 70..76 over 70..139.
    case 16: return {same(0, 0, X, H), ds({X, 0, W, H}, {X, 0, X + W / 20, H})};
    case 17: return {same(W - X, 0, W, H), ds({0, 0, W - X, H}, {W - X - W / 20, 0, W - X, H})};
    // Styles 18 to 34 repeat 1 to 17 with the axes exchanged, each 17 higher than its counterpart,
    // so a change to one group has to be made in the other.
    case 18: return {into(0, H - Y, W, H)};
    case 19: return {into(0, 0, W, Y)};
    case 20: return {into(0, H - Y, W, 2 * H - Y)};
    case 21: return {into(0, Y - H, W, Y)};
    case 22: return {same(0, 0, W, Y)};
    case 23: return {same(0, H - Y, W, H)};
    case 24: return {ds({0, 0, W, 2 * H - Y}, {0, 0, W, Y})};
    case 25: return {ds({0, Y - H, W, H}, {0, H - Y, W, H})};
    case 26: return {ds({0, Y - H, W, 2 * H - Y}, {0, Half(H - Y), W, Half(H + Y)})};
    case 27: return {into(0, Half(H - Y), W, Half(H + Y))};
    case 28: return {same(0, Half(H - Y), W, Half(H + Y))};
    case 29: return {same(0, 0, W, hy + 1), same(0, H - hy - 1, W, H)};
    case 30: return {ds({0, 0, W, hy + 1}, {0, 0, W, hh + 1}), ds({0, H - hy - 1, W, H}, {0, hh, W, H})};
    case 31: return {Part{{0, Y, W, Y + by}, {0, Y + by, W, Y + 2 * by}, false, true}, same(0, 0, W, Y)};
    case 32: return {Part{{0, H - Y - by, W, H - Y}, {0, H - Y - 2 * by, W, H - Y - by}, false, true}, same(0, H - Y, W, H)};
    case 33: return {same(0, 0, W, Y), ds({0, Y, W, H}, {0, Y, W, Y + H / 20})};
    case 34: return {same(0, H - Y, W, H), ds({0, 0, W, H - Y}, {0, H - Y - H / 20, W, H - Y})};
    // Styles 35 to 53 move both axes at once, from a corner or the centre, with the same squeeze,
    // shift, uncover and magnify forms as the single-axis styles.
    case 35: return {into(W - X, H - Y, W, H)};
    case 36: return {into(W - X, 0, W, Y)};
    case 37: return {into(0, 0, X, Y)};
    case 38: return {into(0, H - Y, X, H)};
    case 39: return {into(W - X, H - Y, 2 * W - X, 2 * H - Y)};
    case 40: return {into(W - X, Y - H, 2 * W - X, Y)};
    case 41: return {into(X - W, Y - H, X, Y)};
    case 42: return {into(X - W, H - Y, X, 2 * H - Y)};
    case 43: return {same(0, 0, X, Y)};
    case 44: return {same(0, H - Y, X, H)};
    case 45: return {same(W - X, H - Y, W, H)};
    case 46: return {same(W - X, 0, W, Y)};
    case 47: return {ds({0, 0, 2 * W - X, 2 * H - Y}, {0, 0, X, Y})};
    case 48: return {ds({0, Y - H, 2 * W - X, H}, {0, H - Y, X, H})};
    case 49: return {ds({X - W, Y - H, W, H}, {W - X, H - Y, W, H})};
    case 50: return {ds({X - W, 0, W, 2 * H - Y}, {W - X, 0, W, Y})};
    case 51: return {ds({X - W, Y - H, 2 * W - X, 2 * H - Y}, {Half(W - X), Half(H - Y), Half(W + X), Half(H + Y)})};
    case 52: return {into(Half(W - X), Half(H - Y), Half(W + X), Half(H + Y))};
    case 53: return {same(Half(W - X), Half(H - Y), Half(W + X), Half(H + Y))};
    // These bars grow inwards from the four sides without the extra row or column of styles 12 and
    // 29, so at extent 0 they are empty.
    case 54: return {same(0, 0, W, hy), same(0, H - hy, W, H), same(0, 0, hx, H), same(W - hx, 0, W, H)};
    case 55:
      // The top right quarter has to stay last: at p = 0 the other three each show one corner
      // pixel and this one shows none.
      return {same(0, 0, hx + 1, hy + 1), same(0, H - hy - 1, hx + 1, H), same(W - hx - 1, H - hy - 1, W, H),
              same(W - hx - 1, 0, W, hy + 1)};
    case 56:
      // Each quarter of the picture is squeezed towards its own corner. The sources split at hw +
      // 1 and hh + 1 without overlap, and only the first destination keeps a pixel at extent 0.
      return {ds({0, 0, hx + 1, hy + 1}, {0, 0, hw + 1, hh + 1}),
              ds({0, H - hy, hx + 1, H}, {0, hh + 1, hw + 1, H}),
              ds({W - hx, H - hy, W, H}, {hw + 1, hh + 1, W, H}),
              ds({W - hx, 0, W, hy + 1}, {hw + 1, 0, W, hh + 1})};
    case 57:
      // Each quarter slides in from another side: left, top, right, then bottom. With W = 40 and X
      // = 20 the first covers -10 to 11, as wide as its 21 source columns; odd extents can make
      // the two differ by one through rounding.
      return {ds({Half(X - W), 0, hx + 1, hh + 1}, {0, 0, hw + 1, hh + 1}),
              ds({hw - 1, Half(Y - H), W, hy + 1}, {hw - 1, 0, W, hh + 1}),
              ds({W - hx, hh - 1, W + Half(W - X), H}, {hw + 1, hh - 1, W, H}),
              ds({0, H - hy, hw + 1, H + Half(H - Y)}, {0, hh + 1, hw + 1, H})};
  }
  return {};
}

// A mirrored band: the source stretched unmirrored into a bitmap of the
// band's size, then turned around by hand and put on the band.
void DrawFlipped(TBitmap& frame, const TBitmap& picture, const Part& part) {
  // Clipping the source alone would change the scale, but Band keeps the fold sources inside the
  // picture, so a fold is unaffected.
  const Rect s = part.s.Intersect(picture.Bounds());
  if (s.IsEmpty() || part.d.IsEmpty()) return;
  TBitmap band(part.d.Width(), part.d.Height());
  StretchCopy(band, band.Bounds(), picture, s);
  for (int y = 0; y < band.Height(); ++y)
    for (int x = 0; x < band.Width(); ++x) {
      // Indices count from 0, so in a band of 10 columns, column 0 reads column 9.
      const int fx = part.flipX ? band.Width() - 1 - x : x;
      const int fy = part.flipY ? band.Height() - 1 - y : y;
      const int tx = part.d.left + x, ty = part.d.top + y;
      if (frame.Bounds().Contains(tx, ty)) frame.SetPixel(tx, ty, band.Pixel(fx, fy));
    }
}

// Builds the reference frame for one progress value and appends the rectangle of each part to
// invalidated, in drawing order.
TBitmap Expected(const TBitmap& oldPicture, const TBitmap& newPicture, int style, int p,
                 std::vector<Rect>* invalidated) {
  const int W = newPicture.Width(), H = newPicture.Height();
  int X, Y;
  // Progress sets the longer side, and the shorter follows from that rounded result, not from p.
  // On 50 x 49 at p = 1, X is 0.5 rounded up to 1 and Y is 49 / 50 rounded to 1; taking Y straight
  // from p would give 0.
  if (W >= H) { X = MulDiv(W, p, 100); Y = MulDiv(X, H, W); }
  else { Y = MulDiv(H, p, 100); X = MulDiv(Y, W, H); }
  TBitmap frame = oldPicture;
  const std::vector<Part> parts = Parts(style, W, H, X, Y);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const bool last = i + 1 == parts.size();
    // Only the last part is held back at 0 and 100. Earlier parts are drawn at any progress, which
    // is why some styles already show something at p = 0.
    if (!last || (p > 0 && p < 100)) {
      if (part.flipX || part.flipY) DrawFlipped(frame, newPicture, part);
      else StretchCopy(frame, part.d, newPicture, part.s);
    }
    // The rectangle is recorded unclipped, even when the part itself was not drawn.
    invalidated->push_back(part.d);
  }
  // A full copy at the end removes whatever scaling and rounding left behind.
  if (p == 100) frame = newPicture;
  return frame;
}

class CopyStyles : public ::testing::TestWithParam<int> {};

TEST_P(CopyStyles, FramesFollowTheStyleRectangles) {
  const int style = GetParam();
  for (const Size& size : TestSizes()) {
    const TBitmap oldPicture = Distinct(size.w, size.h, 1), newPicture = Distinct(size.w, size.h, 2);
    for (int p : TestProgress()) {
      std::vector<Rect> expectedRects;
      const TBitmap expected = Expected(oldPicture, newPicture, style, p, &expectedRects);
      const Rendered r = Render(oldPicture, newPicture, style, p);
      EXPECT_TRUE(r.frame.SamePixels(expected))
          << "style " << style << " " << size.name << " p=" << p << ": " << FirstDifference(r.frame, expected);
      // Order, count and the portions outside the picture all have to match, not just the area
      // covered.
      EXPECT_EQ(r.invalidated, expectedRects) << "style " << style << " " << size.name << " p=" << p;
      // However many parts a style has, the frame is updated once.
      EXPECT_EQ(r.updates, 1);
    }
  }
}

// Range leaves out its upper bound, so 58 makes 57 the last style.
INSTANTIATE_TEST_SUITE_P(EveryCopyStyle, CopyStyles, ::testing::Range(1, 58));

// Checks written pixel by pixel, without any drawing routine.
TEST(CopyStylesByHand, WipeFromTheLeftUncoversExactlyXColumns) {
  const TBitmap o = Distinct(40, 20, 1), n = Distinct(40, 20, 2);
  const Rendered r = Render(o, n, 5, 50);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(r.frame.Pixel(x, y), (x < 20 ? n : o).Pixel(x, y)) << x << "," << y;
}

TEST(CopyStylesByHand, SlideFromTheLeftShiftsThePictureByWMinusX) {
  const TBitmap o = Distinct(40, 20, 1), n = Distinct(40, 20, 2);
  const Rendered r = Render(o, n, 4, 25);  // X = 10: D (-30, 0, 10, 20)
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(r.frame.Pixel(x, y), x < 10 ? n.Pixel(x + 30, y) : o.Pixel(x, y)) << x << "," << y;
}

TEST(CopyStylesByHand, FoldMirrorsTheNextBandBackOverTheEdge) {
  // 100 wide, p = 50: X = 50, band W/10 = 10; columns 50..59 show 69..60.
  const TBitmap o = Distinct(100, 10, 1), n = Distinct(100, 10, 2);
  const Rendered r = Render(o, n, 14, 50);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 50; ++x) ASSERT_EQ(r.frame.Pixel(x, y), n.Pixel(x, y));
    for (int k = 0; k < 10; ++k) ASSERT_EQ(r.frame.Pixel(50 + k, y), n.Pixel(69 - k, y)) << k;
    for (int x = 60; x < 100; ++x) ASSERT_EQ(r.frame.Pixel(x, y), o.Pixel(x, y)) << x;
  }
}

TEST(CopyStylesByHand, SplitPartsOverlapInTheMiddleAtTheEnd) {
  // At p = 99 on 41 columns, X = 41 (40.59 rounds up): both halves are 21 wide.
  const TBitmap o = Distinct(41, 3, 1), n = Distinct(41, 3, 2);
  // The halves cover 0..20 and 20..40, sharing column 20. Together they show the whole new picture
  // before the full copy at p = 100.
  const Rendered r = Render(o, n, 12, 99);
  EXPECT_TRUE(r.frame.SamePixels(n));
  ASSERT_EQ(r.invalidated.size(), 2u);
  EXPECT_EQ(r.invalidated[0], Rect(0, 0, 21, 3));
  EXPECT_EQ(r.invalidated[1], Rect(20, 0, 41, 3));
}

TEST(CopyStylesByHand, FirstPartsAtZeroShowOneRowOrColumn) {
  const TBitmap o = Distinct(30, 20, 1), n = Distinct(30, 20, 2);
  // Half the extent is 0, so the first part is one column or row wide; the second is the last part
  // and is skipped.
  const Rendered s12 = Render(o, n, 12, 0);
  const Rendered s29 = Render(o, n, 29, 0);
  const Rendered s55 = Render(o, n, 55, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      EXPECT_EQ(s12.frame.Pixel(x, y), (x == 0 ? n : o).Pixel(x, y));
      EXPECT_EQ(s29.frame.Pixel(x, y), (y == 0 ? n : o).Pixel(x, y));
      const bool corner = (x == 0 && y == 0) || (x == 0 && y == 19) || (x == 29 && y == 19);
      EXPECT_EQ(s55.frame.Pixel(x, y), (corner ? n : o).Pixel(x, y)) << x << "," << y;
    }
  // Style 13 squeezes the left half (16 columns) into column 0.
  const Rendered s13 = Render(o, n, 13, 0);
  for (int y = 0; y < 20; ++y) {
    const TColor c = s13.frame.Pixel(0, y);
    bool fromLeftHalf = false;
    // Which source column survives the squeeze is up to the stretch copy, so any of the 16 is
    // accepted.
    for (int x = 0; x < 16; ++x) fromLeftHalf |= c == n.Pixel(x, y);
    EXPECT_TRUE(fromLeftHalf) << y;
    for (int x = 1; x < 30; ++x) EXPECT_EQ(s13.frame.Pixel(x, y), o.Pixel(x, y));
  }
}

TEST(CopyStylesByHand, SmearAtTheLastStepShowsTheWholeIncomingPicture) {
  // At p = 99 the strip beyond the edge is one column or row, and its source,
  // a twentieth of the side, reaches past the picture: the part on the
  // picture is drawn, so nothing of the outgoing picture is left.
  const Size sizes[] = {{48, 64, "48x64"}, {64, 80, "64x80"}, {64, 48, "64x48"}, {80, 64, "80x64"}};
  for (const Size& size : sizes) {
    // For 64 x 48, X is 63.36 rounded to 63, and style 16 maps source columns 63..65 onto column
    // 63; only the first of them exists.
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (int style : {16, 17, 33, 34}) {
      const Rendered r = Render(o, n, style, 99);
      EXPECT_TRUE(r.frame.SamePixels(n)) << "style " << style << " " << size.name << ": "
                                         << FirstDifference(r.frame, n);
    }
  }
}

TEST(CopyStylesByHand, NarrowPictureAtOnePercentDrawsNothingForUnstretch) {
  const TBitmap o = Distinct(49, 20, 1), n = Distinct(49, 20, 2);
  // X is 0.49 rounded to 0 and Y follows as 0, so these styles have an empty source. A width of 50
  // would already round to 1.
  for (int style : {7, 8, 9, 24, 25, 26, 47, 48, 49, 50, 51}) {
    const Rendered r = Render(o, n, style, 1);
    EXPECT_TRUE(r.frame.SamePixels(o)) << style;
  }
}

}  // namespace
}  // namespace imagesaver::testing
