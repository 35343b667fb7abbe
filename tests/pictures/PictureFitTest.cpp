#include <gtest/gtest.h>

#include "Daskelscreen/PictureFit.h"

using namespace imagesaver;

namespace {

struct FitCase {
  int pw, ph;
  FitRequest fit;
  TSize expected;
};

class FitSizes : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitSizes, KeepAspectWithinTheControl) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitSize(c.pw, c.ph, c.fit), c.expected)
      << c.pw << "x" << c.ph << " on " << c.fit.width << "x" << c.fit.height << (c.fit.enlarge ? " enlarged" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitSizes,
    ::testing::Values(FitCase{1600, 1200, {1024, 768, false}, {1024, 768}},
                      FitCase{1600, 1200, {1024, 768, true}, {1024, 768}},
                      FitCase{1000, 900, {1024, 768, false}, {853, 768}},
                      FitCase{1000, 900, {1024, 768, true}, {853, 768}},
                      FitCase{800, 600, {1024, 768, false}, {800, 600}},
                      FitCase{800, 600, {1024, 768, true}, {1024, 768}},
                      FitCase{1024, 768, {1024, 768, false}, {1024, 768}},
                      FitCase{2000, 500, {1024, 768, false}, {1024, 256}},   // wider: width W
                      FitCase{500, 2000, {1024, 768, true}, {192, 768}},
                      FitCase{300, 200, {1024, 768, true}, {1024, 682}},     // 682.67 truncated
                      FitCase{1025, 100, {1024, 768, false}, {1024, 99}},    // 99.9 truncated
                      FitCase{100000, 1, {1024, 768, false}, {1024, 1}},     // never below one pixel
                      FitCase{800, 600, {0, 0, true}, {800, 600}}));         // no control yet

TEST(ResampleArea, AveragesTheCoveredArea) {
  // Columns alternating 0 and 200 halve to 100; a 3:1 reduction of rows
  // 30, 60, 90 gives 60.
  TBitmap stripes(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const int v = (x % 2 ? 200 : 0);
      const int g = 30 * (y % 3 + 1);
      stripes.SetPixel(x, y, RGB(v, g, 77));
    }
  const TBitmap b = ResampleArea(stripes, 4, 2);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y), RGB(100, 60, 77)) << x << "," << y;
}

TEST(ResampleArea, WeighsPartlyCoveredPixels) {
  // Three pixels 0, 90, 180 into two: each output covers 1.5 inputs.
  TBitmap row(3, 1);
  row.SetPixel(0, 0, RGB(0, 0, 0));
  row.SetPixel(1, 0, RGB(90, 90, 90));
  row.SetPixel(2, 0, RGB(180, 180, 180));
  const TBitmap b = ResampleArea(row, 2, 1);
  EXPECT_EQ(b.Pixel(0, 0), RGB(30, 30, 30));    // (0 + 0.5 * 90) / 1.5
  EXPECT_EQ(b.Pixel(1, 0), RGB(150, 150, 150)); // (0.5 * 90 + 180) / 1.5
}

TEST(ResampleArea, KeepsFlatColoursFlatInBothDirections) {
  TBitmap flat(37, 23);
  flat.Fill(RGB(201, 7, 99));
  for (TSize to : {TSize{10, 6}, TSize{37, 23}, TSize{100, 61}, TSize{1, 1}, TSize{74, 3}}) {
    const TBitmap b = ResampleArea(flat, to.cx, to.cy);
    ASSERT_EQ(b.Width(), to.cx);
    ASSERT_EQ(b.Height(), to.cy);
    for (int y = 0; y < to.cy; ++y)
      for (int x = 0; x < to.cx; ++x) ASSERT_EQ(b.Pixel(x, y), RGB(201, 7, 99)) << to.cx << "x" << to.cy;
  }
}

TEST(ResampleArea, EnlargingKeepsEachSourcePixelInItsPlace) {
  TBitmap two(2, 1);
  two.SetPixel(0, 0, RGB(0, 0, 0));
  two.SetPixel(1, 0, RGB(240, 240, 240));
  const TBitmap b = ResampleArea(two, 4, 2);
  EXPECT_EQ(b.Pixel(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(b.Pixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(b.Pixel(2, 0), RGB(240, 240, 240));
  EXPECT_EQ(b.Pixel(3, 1), RGB(240, 240, 240));
}

}  // namespace

namespace imagesaver {
namespace {

// The cover is written everywhere but the part left for the picture, for
// sizes down to a pixel and parts that reach past the canvas or miss it.
TEST(BlurredCover, WritesAllButThePartLeftForThePicture) {
  struct Case {
    int cw, ch, pw, ph;
    Rect covered;
  } cases[] = {{160, 120, 60, 120, Rect(50, 0, 110, 120)}, {1, 1, 1, 1, Rect()},        {3, 200, 7, 1, Rect(1, 0, 2, 200)},
               {200, 3, 1, 9, Rect(-5, -5, 10, 10)},     {33, 17, 5, 5, Rect(40, 0, 50, 17)}, {50, 50, 50, 50, Rect(0, 0, 50, 50)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " from " << c.pw << "x" << c.ph);
    TBitmap picture(c.pw, c.ph);
    picture.Fill(RGB(200, 200, 200));
    TBitmap canvas(c.cw, c.ch);
    const TColor marker = RGB(1, 2, 3);
    canvas.Fill(marker);
    FillBlurredCover(canvas, picture, c.covered);
    for (int y = 0; y < c.ch; ++y)
      for (int x = 0; x < c.cw; ++x) {
        if (c.covered.Contains(x, y)) {
          ASSERT_EQ(canvas.Pixel(x, y), marker) << x << "," << y;
        } else {
          // A flat picture gives a flat cover, darkened.
          const TColor p = canvas.Pixel(x, y);
          ASSERT_EQ(RedOf(p), GreenOf(p)) << x << "," << y;
          ASSERT_GE(RedOf(p), 80) << x << "," << y;
          ASSERT_LE(RedOf(p), 100) << x << "," << y;
        }
      }
  }
  // An empty picture leaves a black canvas; an empty canvas is no fault.
  TBitmap canvas(4, 4);
  canvas.Fill(RGB(9, 9, 9));
  FillBlurredCover(canvas, TBitmap());
  EXPECT_EQ(canvas.Pixel(2, 2), RGB(0, 0, 0));
  TBitmap none;
  FillBlurredCover(none, canvas);
}

// A picture brightening from left to right gives a cover that brightens
// the same way across the whole row, every stretch of it filled in order,
// whichever width of routine the processor runs.
TEST(BlurredCover, KeepsThePicturesOrderAcrossTheRow) {
  TBitmap picture(300, 200);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const int v = x * 255 / (picture.Width() - 1);
      picture.SetPixel(x, y, RGB(v, v / 2, 255 - v));
    }
  for (const Rect covered : {Rect(), Rect(170, 0, 470, 200), Rect(3, 0, 5, 200)}) {
    TBitmap canvas(640, 200);
    FillBlurredCover(canvas, picture, covered);
    for (int y = 0; y < canvas.Height(); ++y) {
      int last = -1;
      for (int x = 0; x < canvas.Width(); ++x) {
        if (covered.Contains(x, y)) continue;
        const TColor p = canvas.Pixel(x, y);
        ASSERT_GE(RedOf(p), last) << x << "," << y;
        last = RedOf(p);
      }
      ASSERT_GT(last, 80) << "the right end is bright, row " << y;
    }
  }
}

}  // namespace
}  // namespace imagesaver
