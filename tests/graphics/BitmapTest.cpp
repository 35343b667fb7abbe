#include <gtest/gtest.h>

#include <climits>

#include "graphics/Bitmap.h"

using namespace imagesaver;

namespace {

// A bitmap whose every pixel is a distinct colour made from its coordinates.
TBitmap Numbered(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x, y, 7));
  return b;
}

}  // namespace

TEST(Bitmap, HasDibLayout) {
  TBitmap b(5, 2);
  EXPECT_EQ(b.Stride(), 16);  // 15 bytes padded to 4
  b.SetPixel(1, 1, RGB(10, 20, 30));
  const std::uint8_t* p = b.Row(1) + 3;
  EXPECT_EQ(p[0], 30);  // blue first
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(b.Pixel(1, 1), RGB(10, 20, 30));
}

TEST(Bitmap, FillAndDrawClipToTheBitmap) {
  TBitmap b(4, 3);
  b.Fill(Rect(-10, 1, 2, 100), RGB(1, 2, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(b.Pixel(x, y), (y >= 1 && x < 2) ? RGB(1, 2, 3) : 0u) << x << "," << y;
  const TBitmap src = Numbered(3, 3);
  TBitmap d(4, 3);
  Draw(d, 2, -1, src);
  EXPECT_EQ(d.Pixel(2, 0), RGB(0, 1, 7));
  EXPECT_EQ(d.Pixel(3, 1), RGB(1, 2, 7));
  EXPECT_EQ(d.Pixel(1, 0), 0u);
  Draw(d, INT_MAX, INT_MIN, src);  // far away: nothing, no overflow
  Draw(d, INT_MIN, INT_MAX, src);
}

TEST(Bitmap, RefusesAbsurdSizes) {
  TBitmap b;
  EXPECT_THROW(b.SetSize(100000, 100000), std::length_error);
  b.SetSize(-5, 10);
  EXPECT_TRUE(b.Empty());
}

TEST(StretchCopy, TakesTheSourcePixelUnderEachDestinationCentre) {
  const TBitmap src = Numbered(4, 4);
  TBitmap d(8, 8);
  StretchCopy(d, Rect(0, 0, 8, 8), src, Rect(0, 0, 4, 4));  // enlarge 2x
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(d.Pixel(x, y), RGB(x / 2, y / 2, 7));
  TBitmap s(2, 2);
  StretchCopy(s, Rect(0, 0, 2, 2), src, Rect(0, 0, 4, 4));  // shrink: centres at 1 and 3
  EXPECT_EQ(s.Pixel(0, 0), RGB(1, 1, 7));
  EXPECT_EQ(s.Pixel(1, 1), RGB(3, 3, 7));
  TBitmap t(3, 1);
  StretchCopy(t, Rect(0, 0, 3, 1), src, Rect(0, 0, 4, 1));  // 4 -> 3: (2i+1)*4/6 = 0, 2, 3
  EXPECT_EQ(t.Pixel(0, 0), RGB(0, 0, 7));
  EXPECT_EQ(t.Pixel(1, 0), RGB(2, 0, 7));
  EXPECT_EQ(t.Pixel(2, 0), RGB(3, 0, 7));
}

TEST(StretchCopy, NegativeDestinationExtentMirrorsBackFromTheOrigin) {
  const TBitmap src = Numbered(4, 1);
  TBitmap d(6, 1);
  d.Fill(RGB(9, 9, 9));
  StretchCopy(d, 4, 0, -4, 1, src, 0, 0, 4, 1);  // covers x = 1..4, reversed
  EXPECT_EQ(d.Pixel(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(d.Pixel(1, 0), RGB(3, 0, 7));
  EXPECT_EQ(d.Pixel(4, 0), RGB(0, 0, 7));
  EXPECT_EQ(d.Pixel(5, 0), RGB(9, 9, 9));
  TBitmap v(1, 3);
  StretchCopy(v, 0, 2, 1, -3, Numbered(1, 3), 0, 0, 1, 3);  // rows 0..2, upside down
  EXPECT_EQ(v.Pixel(0, 0), RGB(0, 2, 7));
  EXPECT_EQ(v.Pixel(0, 2), RGB(0, 0, 7));
}

TEST(StretchCopy, EmptyOrFarAwayRectanglesDrawNothing) {
  const TBitmap src = Numbered(4, 4);
  TBitmap d(4, 4);
  const Rect cases[][2] = {
      {Rect(0, 0, 0, 4), Rect(0, 0, 4, 4)},
      {Rect(0, 0, 4, 4), Rect(2, 2, 2, 4)},
      {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(0, 0, 4, 4)},
      {Rect(1000000, 0, 2000000, 4), Rect(0, 0, 4, 4)},
      {Rect(0, 0, 4, 4), Rect(100, 100, 200, 200)},
  };
  for (const auto& c : cases) StretchCopy(d, c[0], src, c[1]);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (d.Pixel(x, y) != 0u) {
        // Only the huge destination may draw, and then only real source pixels.
        EXPECT_EQ(BlueOf(d.Pixel(x, y)), 7);
      }
}

TEST(StretchCopy, DestinationPartlyOutsideIsClippedConsistently) {
  const TBitmap src = Numbered(10, 1);
  TBitmap whole(20, 1), clipped(10, 1);
  StretchCopy(whole, Rect(0, 0, 20, 1), src, Rect(0, 0, 10, 1));
  StretchCopy(clipped, Rect(-10, 0, 10, 1), src, Rect(0, 0, 10, 1));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(clipped.Pixel(x, 0), whole.Pixel(x + 10, 0));
}

TEST(DrawTransparent, LeavesOutTheKeyColour) {
  TBitmap src(2, 1);
  src.SetPixel(0, 0, RGB(255, 0, 255));
  src.SetPixel(1, 0, RGB(1, 2, 3));
  TBitmap d(2, 1);
  d.Fill(RGB(5, 5, 5));
  DrawTransparent(d, 0, 0, src, RGB(255, 0, 255));
  EXPECT_EQ(d.Pixel(0, 0), RGB(5, 5, 5));
  EXPECT_EQ(d.Pixel(1, 0), RGB(1, 2, 3));
}
