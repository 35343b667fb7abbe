#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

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

TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h);
  b.Fill(c);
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

// As StretchBlt does: a source reaching past its bitmap still draws every
// destination pixel whose share of the source lies partly on it.
TEST(StretchCopy, SourceReachingPastItsBitmapDrawsThePartInside) {
  const TBitmap src = Numbered(48, 4);
  const struct { int dx, dw, sx, sw, covered, from; } cases[] = {
      {47, 1, 47, 2, 47, 47},  // the smear's last column: two source columns, the last off the picture
      {47, 1, 47, 3, 47, 47},  // three, two of them off it
      {0, 1, -1, 2, 0, 0},     // the same past the left edge
      {0, 1, -2, 3, 0, 0},
      {10, 4, 44, 8, 11, 47},  // shrink by two: the second share ends on the last column
  };
  for (const auto& c : cases) {
    TBitmap d(48, 4);
    d.Fill(RGB(9, 9, 9));
    StretchCopy(d, c.dx, 0, c.dw, 4, src, c.sx, 0, c.sw, 4);
    EXPECT_EQ(d.Pixel(c.covered, 1), src.Pixel(c.from, 1)) << c.dx << "," << c.dw << " <- " << c.sx << "," << c.sw;
  }
  // Down the picture as well: a 2-row share whose second row is off it.
  TBitmap v(1, 4);
  v.Fill(RGB(9, 9, 9));
  StretchCopy(v, 0, 3, 1, 1, src, 0, 3, 1, 2);
  EXPECT_EQ(v.Pixel(0, 3), src.Pixel(0, 3));
  // A share wholly off the picture draws nothing.
  TBitmap off(4, 1);
  off.Fill(RGB(9, 9, 9));
  StretchCopy(off, 0, 0, 4, 1, src, 48, 0, 8, 1);
  StretchCopy(off, 0, 0, 4, 1, src, -8, 0, 8, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(off.Pixel(x, 0), RGB(9, 9, 9));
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

namespace {

// The stretch as its contract states it, one destination pixel at a time:
// a negative extent covers the pixels just before its origin and runs
// backwards; each pixel stands for the source span [k, k + 1) * sCount /
// count and takes the source pixel under its centre, or the nearest pixel of
// the source bitmap when the centre is off it; pixels whose span lies wholly
// off the source bitmap, or that lie off the destination, stay.
void ReferenceStretch(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                      int sh) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  auto axis = [](long long d, long long dExt, long long s, long long sExt, long long i, long long limit, bool& on,
                 long long& pos) {
    const long long count = std::llabs(dExt), sCount = std::llabs(sExt);
    const long long origin = dExt > 0 ? d : d + dExt + 1, sOrigin = sExt > 0 ? s : s + sExt + 1;
    pos = origin + i;
    const long long k = ((dExt < 0) != (sExt < 0)) ? count - 1 - i : i;
    // The span in source pixels, as fractions over count.
    const long long spanFrom = sOrigin * count + k * sCount, spanTo = sOrigin * count + (k + 1) * sCount;
    on = spanTo > 0 && spanFrom < limit * count;
    return std::clamp(sOrigin + (2 * k + 1) * sCount / (2 * count), 0LL, limit - 1);
  };
  for (long long j = 0; j < std::llabs(dh); ++j)
    for (long long i = 0; i < std::llabs(dw); ++i) {
      bool onX, onY;
      long long px, py;
      const long long srcX = axis(dx, dw, sx, sw, i, src.Width(), onX, px);
      const long long srcY = axis(dy, dh, sy, sh, j, src.Height(), onY, py);
      if (px < 0 || py < 0 || px >= dst.Width() || py >= dst.Height()) continue;
      if (!onX || !onY) continue;
      dst.SetPixel(static_cast<int>(px), static_cast<int>(py), src.Pixel(static_cast<int>(srcX), static_cast<int>(srcY)));
    }
}

// Every byte different from its neighbours, so a pixel moved with a stray
// byte of another shows.
TBitmap Noisy(int w, int h) {
  TBitmap b(w, h);
  std::mt19937 rng(static_cast<unsigned>(w * 1000 + h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<TColor>(rng() & 0xFFFFFF));
  return b;
}

}  // namespace

TEST(StretchCopy, MatchesThePixelByPixelDefinition) {
  // Widths that are multiples of four leave no row padding, so the last row
  // of those sources ends exactly at the end of the pixels.
  struct Case { int dW, dH, sW, sH, dx, dy, dw, dh, sx, sy, sw, sh; };
  std::vector<Case> cases = {
      {40, 20, 40, 20, 10, 0, 20, 20, 0, 0, 40, 20},    // 2:1, the even-step path
      {40, 20, 40, 20, 29, 19, -20, -20, 0, 0, 40, 20},  // 2:1 mirrored both ways
      {64, 48, 16, 12, 0, 0, 64, 48, 0, 0, 16, 12},     // enlarge 4x: row repeats
      {33, 17, 16, 8, -5, -3, 50, 30, 0, 0, 16, 8},     // enlarge, partly outside
      {16, 8, 33, 17, 0, 0, 16, 8, 0, 0, 33, 17},       // shrink by an odd ratio
      {16, 8, 16, 8, 15, 0, -16, 8, 0, 0, 16, 8},       // mirror at the same size
      {16, 8, 16, 8, 0, 0, 16, 8, 15, 7, -16, -8},      // mirrored source
      {16, 8, 8, 4, 3, 2, 10, 5, 4, 2, 8, 4},           // source reaching past its bitmap
      {12, 12, 12, 12, 11, 11, -1, -1, 11, 11, 1, 1},   // one pixel, the source's last
      {12, 12, 4, 4, 0, 0, 12, 12, 0, 0, 4, 4},         // unpadded 4-wide source
      {36, 4, 40, 4, 0, 0, 36, 4, 0, 0, 40, 4},         // shrink 10:9, runs of neighbours
      {40, 4, 36, 4, 0, 0, 40, 4, 0, 0, 36, 4},         // enlarge 9:10, runs and repeats
      {200, 3, 223, 3, -7, 0, 215, 3, 5, 0, 218, 3},    // long runs, clipped at both ends
      {600, 2, 30, 2, 0, 0, 600, 2, 0, 0, 30, 2},       // long rows enlarged 20x
      {300, 2, 601, 2, 0, 0, 300, 2, 0, 0, 601, 2},     // long rows a little over 2:1 smaller
      {200, 2, 200, 2, 199, 0, -200, 2, 0, 0, 200, 2},  // long rows mirrored at the same size
  };
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> size(1, 40), pos(-20, 60), ext(-70, 70);
  for (int i = 0; i < 300; ++i)
    cases.push_back({size(rng), size(rng), size(rng), size(rng), pos(rng), pos(rng), ext(rng), ext(rng),
                     pos(rng) / 3, pos(rng) / 3, ext(rng), ext(rng)});
  for (const Case& c : cases) {
    const TBitmap src = Noisy(c.sW, c.sH);
    TBitmap ours(c.dW, c.dH), expected(c.dW, c.dH);
    ours.Fill(RGB(200, 201, 202));
    expected.Fill(RGB(200, 201, 202));
    StretchCopy(ours, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh);
    ReferenceStretch(expected, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh);
    ASSERT_TRUE(ours.SamePixels(expected))
        << c.dW << "x" << c.dH << " <- " << c.sW << "x" << c.sH << ": (" << c.dx << "," << c.dy << "," << c.dw
        << "," << c.dh << ") <- (" << c.sx << "," << c.sy << "," << c.sw << "," << c.sh << ")";
  }
}

TEST(StretchCopy, ExtremeIntegersClipOrDrawNothing) {
  const TBitmap src = Numbered(8, 8);
  const int big[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -1, 0, 1, 7, 1 << 30, INT_MAX - 1, INT_MAX};
  TBitmap d(8, 8);
  for (int a : big)
    for (int b : big) {
      StretchCopy(d, a, 0, b, 8, src, 0, 0, 8, 8);
      StretchCopy(d, 0, a, 8, b, src, 0, 0, 8, 8);
      StretchCopy(d, 0, 0, 8, 8, src, a, 0, b, 8);
      StretchCopy(d, Rect(a, b, b, a), src, Rect(b, a, a, b));
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (d.Pixel(x, y) != 0u) {
        EXPECT_EQ(BlueOf(d.Pixel(x, y)), 7);  // only real source pixels
      }
}

TEST(TileDraw, TilesOnePastTheEdgesAndHonoursTheClip) {
  const TBitmap tile = Numbered(4, 3);
  TBitmap full = Solid(20, 12, 0);
  TileDraw(full, Rect(1, 1, 11, 7), &tile);
  // Columns j = 0..2 and rows i = 0..2 start at the rectangle's corner.
  EXPECT_EQ(full.Pixel(1, 1), tile.Pixel(0, 0));
  EXPECT_EQ(full.Pixel(12, 9), tile.Pixel(3, 2));
  EXPECT_EQ(full.Pixel(13, 5), 0u);
  EXPECT_EQ(full.Pixel(5, 10), 0u);
  EXPECT_EQ(full.Pixel(0, 0), 0u);

  const Rect clips[] = {{0, 0, 20, 12}, {3, 2, 9, 5}, {12, 9, 20, 12}, {-5, -5, 2, 2}, {30, 30, 40, 40}};
  for (const Rect& clip : clips) {
    TBitmap clipped = Solid(20, 12, 0);
    TileDraw(clipped, Rect(1, 1, 11, 7), &tile, clip);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(clipped.Pixel(x, y), clip.Contains(x, y) ? full.Pixel(x, y) : 0u)
            << x << "," << y << " clip " << clip.left << "," << clip.top;
  }
  TBitmap untouched = Solid(5, 5, 7);
  TileDraw(untouched, Rect(0, 0, 5, 5), nullptr);
  TBitmap empty;
  TileDraw(untouched, Rect(0, 0, 5, 5), &empty);
  EXPECT_TRUE(untouched.SamePixels(Solid(5, 5, 7)));
}

TEST(StretchCopyClipped, MatchesAWholeStretchInsideTheClip) {
  const TBitmap src = Noisy(37, 23);
  const struct { Rect d, s; } cases[] = {
      {{0, 0, 100, 80}, {0, 0, 37, 23}},   {{5, 7, 20, 15}, {0, 0, 37, 23}},
      {{-10, -4, 90, 60}, {3, 2, 30, 20}}, {{0, 0, 37, 23}, {0, 0, 37, 23}},
      {{0, 0, 100, 80}, {-5, 0, 40, 23}},  {{60, 50, 71, 58}, {30, 15, 44, 31}},
      {{3, 4, 6, 5}, {-4, -2, 4, 3}},
  };
  const Rect clips[] = {{0, 0, 100, 80}, {13, 9, 51, 33}, {0, 40, 100, 41}, {99, 79, 120, 90}};
  for (const auto& c : cases) {
    TBitmap whole = Solid(100, 80, 1);
    StretchCopy(whole, c.d, src, c.s);
    for (const Rect& clip : clips) {
      TBitmap part = Solid(100, 80, 1);
      StretchCopyClipped(part, c.d, src, c.s, clip);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
          ASSERT_EQ(part.Pixel(x, y), clip.Contains(x, y) ? whole.Pixel(x, y) : 1u)
              << x << "," << y << " d " << c.d.left << "," << c.d.top << "," << c.d.right;
    }
  }
}
