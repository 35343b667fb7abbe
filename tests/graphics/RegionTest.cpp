#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "graphics/Region.h"

using namespace imagesaver;

namespace {

constexpr int kW = 40, kH = 30;
using Mask = std::vector<std::vector<bool>>;

Mask MaskOf(const TRegion& r) {
  Mask m(kH, std::vector<bool>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) m[y][x] = r.Contains(x, y);
  return m;
}
Mask RectMask(Rect r) {
  r = r.Normalized();
  Mask m(kH, std::vector<bool>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) m[y][x] = r.Contains(x, y);
  return m;
}
template <typename Op>
Mask Combine(const Mask& a, const Mask& b, Op op) {
  Mask m = a;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) m[y][x] = op(a[y][x], b[y][x]);
  return m;
}

}  // namespace

TEST(Region, AlgebraMatchesPixelSets) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> c(-10, 50);
  for (int i = 0; i < 200; ++i) {
    const Rect a(c(rng), c(rng), c(rng), c(rng)), b(c(rng), c(rng), c(rng), c(rng));
    const Mask ma = RectMask(a), mb = RectMask(b);
    EXPECT_EQ(MaskOf(TRegion(a).Unite(TRegion(b))), Combine(ma, mb, [](bool p, bool q) { return p || q; }));
    EXPECT_EQ(MaskOf(TRegion(a).Intersect(TRegion(b))), Combine(ma, mb, [](bool p, bool q) { return p && q; }));
    EXPECT_EQ(MaskOf(TRegion(a).Xor(TRegion(b))), Combine(ma, mb, [](bool p, bool q) { return p != q; }));
  }
}

TEST(Region, BuilderGivesTheSameUnionAsPieceByPiece) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> c(-5, 45);
  for (int round = 0; round < 20; ++round) {
    RegionBuilder builder;
    TRegion one;
    for (int i = 0; i < 60; ++i) {
      const Rect r(c(rng), c(rng), c(rng), c(rng));
      builder.Add(r);
      one.Unite(TRegion(r));
    }
    EXPECT_TRUE(builder.Build() == one);
  }
  EXPECT_TRUE(RegionBuilder().Build().IsEmpty());
}

TEST(Region, HugeAndDegenerateInputIsClippedOrEmpty) {
  EXPECT_TRUE(TRegion(Rect(5, 5, 5, 9)).IsEmpty());
  const TRegion huge(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  EXPECT_TRUE(huge.Contains(0, 0));
  EXPECT_TRUE(huge.Contains(-1000000, 1000000));
  TRegion r = huge;
  r.Xor(TRegion(Rect(0, 0, 10, 10)));
  EXPECT_FALSE(r.Contains(5, 5));
  EXPECT_TRUE(TRegion::RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN).Contains(0, 0));
  EXPECT_TRUE(TRegion::Polygon({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}}).Contains(-10, -10));
  EXPECT_TRUE(TRegion::Polygon({{0, 0}, {10, 10}}).IsEmpty());
  EXPECT_TRUE(TRegion::Polygon({{0, 0}, {10, 0}, {20, 0}}).IsEmpty());
}

TEST(Region, RoundRectStaysInsideItsRectangleAndIsSymmetric) {
  for (auto [w, h, ew, eh] : {std::array{20, 10, 8, 6}, {21, 11, 40, 40}, {7, 7, 7, 7}, {30, 20, 2, 2}}) {
    const TRegion r = TRegion::RoundRect(3, 4, 3 + w, 4 + h, ew, eh);
    EXPECT_EQ(r.Bounds(), Rect(3, 4, 3 + w, 4 + h));
    for (int y = 4; y < 4 + h; ++y)
      for (int x = 3; x < 3 + w; ++x) {
        const int mx = 3 + (3 + w - 1 - x), my = 4 + (4 + h - 1 - y);
        EXPECT_EQ(r.Contains(x, y), r.Contains(mx, y));
        EXPECT_EQ(r.Contains(x, y), r.Contains(x, my));
      }
  }
  // Tiny corner ellipses give the plain rectangle.
  EXPECT_TRUE(TRegion::RoundRect(0, 0, 10, 10, 1, 1) == TRegion(Rect(0, 0, 10, 10)));
}

TEST(Region, PolygonUsesTheWindingRule) {
  // A pentagram drawn in one stroke: with the winding rule its centre is inside.
  const TRegion star = TRegion::Polygon({{20, 0}, {32, 29}, {2, 10}, {38, 10}, {8, 29}});
  EXPECT_TRUE(star.Contains(20, 15));
  const TRegion square = TRegion::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(square == TRegion(Rect(0, 0, 10, 10)));
}

TEST(CopyThroughRegion, CopiesOnlyRegionPixelsInsideBothBitmaps) {
  TBitmap src(10, 10), dst(8, 12);
  src.Fill(RGB(1, 2, 3));
  TRegion r(Rect(-5, 2, 3, 20));
  r.Unite(TRegion(Rect(6, 0, 100, 1)));
  CopyThroughRegion(dst, src, r);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool in = (x < 3 && y >= 2 && y < 10) || (x >= 6 && y == 0);
      EXPECT_EQ(dst.Pixel(x, y), in ? RGB(1, 2, 3) : 0u) << x << "," << y;
    }
}
