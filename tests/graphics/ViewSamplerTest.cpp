// Drawing a view of a picture: what the filtering gives, and every fast path
// giving exactly the reference's pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "graphics/Bitmap.h"
#include "graphics/ViewSampler.h"

namespace imagesaver {
namespace {

// The fixed seed makes the same picture on each run, so a failing comparison can be repeated. Each
// channel byte takes the low eight bits of its own draw, so neighbouring pixels and channels are
// unrelated and a sample taken from the wrong place is likely to show.
TBitmap Noise(int w, int h, std::uint32_t seed) {
  TBitmap b(w, h);
  std::mt19937 gen(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) b.Row(y)[x] = static_cast<std::uint8_t>(gen());
  return b;
}

TEST(ViewSampler, TheWholePictureAtItsOwnSizeIsCopiedUnchanged) {
  const TBitmap src = Noise(37, 21, 1);
  TBitmap dst(37, 21);
  // One source pixel per destination pixel puts the sample points on pixel centres, so nothing is
  // mixed.
  SampleView(dst, dst.Bounds(), src, TView{0, 0, 37, 21}, TSamplerPath::Reference);
  EXPECT_TRUE(dst.SamePixels(src));
}

// One destination pixel whose centre falls between two source pixels takes
// of each by how near it lies: half a pixel across, a quarter down.
TEST(ViewSampler, APixelBetweenTwoMixesThemByHowNearItLies) {
  struct Case {
    bool across;
    TView view;
    TColor expected;
  };
  // Centres lie at half-pixel positions. Across, the sample falls at 0.5 + 0.5 = 1.0, midway
  // between centres 0.5 and 1.5, so red is (0 + 200) / 2 = 100. Down, it falls at 0.75, a quarter
  // of the way on: red is 200 * 0.25 = 50 and blue 200 * 0.75 = 150.
  for (const Case& c : {Case{true, TView{0.5, 0, 1, 1}, RGB(100, 100, 100)},
                        Case{false, TView{0, 0.25, 1, 1}, RGB(50, 100, 150)}}) {
    TBitmap src(c.across ? 2 : 1, c.across ? 1 : 2);
    src.SetPixel(0, 0, RGB(0, 100, 200));
    src.SetPixel(c.across ? 1 : 0, c.across ? 0 : 1, RGB(200, 100, 0));
    TBitmap dst(1, 1);
    SampleView(dst, dst.Bounds(), src, c.view, TSamplerPath::Reference);
    EXPECT_EQ(dst.Pixel(0, 0), c.expected) << (c.across ? "across" : "down");
  }
}

TEST(ViewSampler, OnlyTheDestinationRectangleIsWritten) {
  const TBitmap src = Noise(16, 16, 2);
  TBitmap dst(20, 20);
  dst.Fill(RGB(1, 2, 3));
  SampleView(dst, Rect(4, 5, 14, 15), src, TView{2, 2, 10, 10}, TSamplerPath::Reference);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!Rect(4, 5, 14, 15).Contains(x, y)) {
        ASSERT_EQ(dst.Pixel(x, y), RGB(1, 2, 3)) << x << "," << y;
      }
    }
  // A 10 x 10 view on a 10 x 10 rectangle, starting on a whole pixel, mixes nothing: the
  // rectangle's corner shows the view's corner.
  EXPECT_EQ(dst.Pixel(4, 5), src.Pixel(2, 2));
}

TEST(ViewSampler, AClippedRectangleSamplesWhatTheWholeOneWould) {
  const TBitmap src = Noise(50, 40, 3);
  const TView view{3.3, 2.7, 40.5, 30.25};
  TBitmap whole(30, 24), clipped(30, 24);
  SampleView(whole, Rect(0, 0, 30, 24), src, view);
  // The rectangle is 40 x 30 although only 30 x 24 of it lies on the bitmap. The view spans all 40
  // columns, a step of 40.5 / 40 = 1.0125 source pixels, against 40.5 / 30 = 1.35 for the whole
  // picture above, hence the inequality at the end.
  SampleView(clipped, Rect(-10, -6, 30, 24), src, view);
  TBitmap expected(30, 24);
  SampleView(expected, Rect(-10, -6, 30, 24), src, view, TSamplerPath::Reference);
  EXPECT_TRUE(clipped.SamePixels(expected));
  EXPECT_FALSE(clipped.SamePixels(whole));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct PathCase {
  const char* name;
  int srcW, srcH;
  Rect to;
  TView view;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failure would print the struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }


class FastPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(FastPaths, EqualTheReference) {
  const PathCase& c = GetParam();
  const TBitmap src = Noise(c.srcW, c.srcH, 7);
  // The spare three columns and two rows keep their fill, so a path that writes past the
  // rectangle's right or bottom edge differs from the reference.
  TBitmap reference(c.to.right + 3, c.to.bottom + 2);
  reference.Fill(RGB(9, 9, 9));
  SampleView(reference, c.to, src, c.view, TSamplerPath::Reference);
  int tried = 0;
  for (TSamplerPath path : {TSamplerPath::Sse2, TSamplerPath::Ssse3, TSamplerPath::Avx2, TSamplerPath::Best}) {
    if (!SamplerPathAvailable(path)) continue;
    ++tried;
    // A new bitmap for each path keeps one path's pixels from hiding what the next leaves
    // unwritten.
    TBitmap fast(reference.Width(), reference.Height());
    fast.Fill(RGB(9, 9, 9));
    SampleView(fast, c.to, src, c.view, path);
    EXPECT_TRUE(fast.SamePixels(reference)) << "path " << static_cast<int>(path);
  }
  // Unavailable paths are skipped, so without this count the test could pass having compared
  // nothing.
  EXPECT_GT(tried, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, FastPaths,
    ::testing::Values(PathCase{"same_size", 64, 48, Rect(0, 0, 64, 48), TView{0, 0, 64, 48}},
                      PathCase{"zoomed_in_off_centre", 96, 72, Rect(0, 0, 64, 48), TView{17.3, 9.81, 57.7, 43.2}},
                      PathCase{"zoomed_out", 150, 110, Rect(2, 3, 66, 51), TView{0, 0, 150, 110}},
                      PathCase{"corner_to_edge", 201, 133, Rect(1, 0, 121, 80), TView{201 - 174.2, 133 - 115.3, 174.2, 115.3}},
                      PathCase{"odd_width_rows", 33, 17, Rect(0, 0, 29, 13), TView{0.49, 0.51, 31.9, 15.7}},
                      PathCase{"one_column_source", 1, 20, Rect(0, 0, 9, 12), TView{0, 0, 1, 20}},
                      PathCase{"beyond_the_edges", 40, 30, Rect(0, 0, 40, 30), TView{-4, -3, 48, 36}},
                      PathCase{"screen_row", 2200, 4, Rect(0, 0, 1920, 3), TView{100.25, 0.5, 1999.5, 3}},
                      // Rows just too narrow for the widest step, and just
                      // wide enough for one.
                      PathCase{"ten_columns", 14, 6, Rect(0, 0, 10, 5), TView{0.3, 0.2, 11.5, 5.1}},
                      PathCase{"eleven_columns", 14, 6, Rect(0, 0, 11, 5), TView{0.3, 0.2, 12.5, 5.1}},
                      // Shrunk about threefold, columns three or four
                      // pixels apart; then far more.
                      PathCase{"shrunk_threefold", 200, 30, Rect(0, 0, 61, 10), TView{0, 0, 200, 30}},
                      PathCase{"shrunk_fivefold", 330, 50, Rect(0, 0, 66, 10), TView{0, 0, 330, 50}},
                      // Rows a 128th of a pixel further apart than the
                      // screen's: every weight down the rows comes up once.
                      PathCase{"every_row_weight", 45, 150, Rect(0, 0, 43, 128), TView{0, 0, 45, 129}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver
