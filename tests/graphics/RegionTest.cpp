#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

TEST(Region, TiledIsTheUnionOfTheMovedCopies) {
  const TRegion ring = TRegion::RoundRect(0, 0, 12, 10, 6, 6).Xor(TRegion(Rect(3, 3, 7, 6)));
  const TRegion shapes[] = {TRegion::Triangle({0, 0}, {13, 0}, {0, 7}), ring,
                            TRegion(Rect(0, 0, 3, 9)).Unite(TRegion(Rect(6, 4, 8, 12)))};
  struct Offsets {
    std::vector<int> columns, rows;
  };
  const Offsets grids[] = {
      {{0, 5, 10, 15}, {0, 4, 8}},           // copies overlapping their neighbours
      {{20, -3, 5, 5, 0}, {30, -2, 0, 4}},  // unsorted, repeated, negative, far apart
      {{7}, {0, 1, 2, 3}},                   // one column of copies a row apart
      {{INT_MIN, 0, INT_MAX}, {INT_MAX, -5, INT_MIN}},
  };
  for (const TRegion& shape : shapes)
    for (const Offsets& g : grids) {
      RegionBuilder expected;
      for (int dx : g.columns)
        for (int dy : g.rows)
          shape.ForEachRect([&](const Rect& r) {
            const auto at = [](int v, int by) {
              return static_cast<int>(std::clamp<long long>(static_cast<long long>(ClampCoord(by)) + v,
                                                            -CoordLimit, CoordLimit));
            };
            expected.Add(Rect(at(r.left, dx), at(r.top, dy), at(r.right, dx), at(r.bottom, dy)));
          });
      EXPECT_TRUE(TRegion::Tiled(shape, g.columns, g.rows) == expected.Build());
    }
  TRegion byHand;
  for (int dx : {0, 5, 10, 15})
    for (int dy : {0, 4, 8}) byHand.Unite(TRegion(ring).Offset(dx, dy));
  EXPECT_TRUE(TRegion::Tiled(ring, {0, 5, 10, 15}, {0, 4, 8}) == byHand);
  EXPECT_TRUE(TRegion::Tiled(TRegion(), {0}, {0}).IsEmpty());
  EXPECT_TRUE(TRegion::Tiled(ring, {}, {0}).IsEmpty());
}

TEST(Region, ColumnBuilderGivesTheSameUnionAsRegionBuilder) {
  // Columns a step apart and wider than the step, narrower, and as wide;
  // enough of them to run across several words of bits, some covering every
  // column at once; pieces of one column meeting or overlapping; pieces off
  // the grid, left of it and far beyond it.
  std::mt19937 rng(21);
  struct Grid {
    int pitch, width;
  };
  for (const Grid g : {Grid{5, 5}, Grid{2, 5}, Grid{7, 3}, Grid{1, 1}}) {
    for (int round = 0; round < 6; ++round) {
      std::uniform_int_distribution<int> column(0, 191), row(-5, 60), length(0, 30), coin(0, 9);
      ColumnBuilder columns(g.pitch, g.width);
      RegionBuilder expected;
      const auto add = [&](const Rect& r) {
        columns.Add(r);
        expected.Add(r);
      };
      for (int i = 0; i < 400; ++i) {
        const int k = column(rng), top = row(rng);
        add(Rect(k * g.pitch, top, k * g.pitch + g.width, top + length(rng)));
        if (coin(rng) == 0) add(Rect(k * g.pitch, top + 3, k * g.pitch + g.width, top - 2));
        if (coin(rng) == 0) add(Rect(k * g.pitch + 1, top, k * g.pitch + g.width + 3, top + 4));
      }
      if (round % 2 == 0)
        for (int k = 0; k < 192; ++k) add(Rect(k * g.pitch, 20, k * g.pitch + g.width, 24 + k % 3));
      add(Rect(-g.pitch, 0, 0, 9));
      add(Rect(g.pitch << 17, 1, (g.pitch << 17) + g.width, 3));
      add(Rect(3, 70, 900, 72));
      EXPECT_TRUE(columns.Build() == expected.Build()) << g.pitch << "/" << g.width << " round " << round;
    }
  }
  EXPECT_TRUE(ColumnBuilder(5, 5).Build().IsEmpty());
  ColumnBuilder onlyOthers(5, 5);
  onlyOthers.Add(Rect(1, 1, 4, 4));
  EXPECT_TRUE(onlyOthers.Build() == TRegion(Rect(1, 1, 4, 4)));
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

TEST(Region, RoundRectLeavesOutTheLastColumnAndRowAndIsSymmetric) {
  for (auto [w, h, ew, eh] : {std::array{20, 10, 8, 6}, {21, 11, 40, 40}, {7, 7, 7, 7}, {30, 20, 2, 2}, {64, 9, 3, 31}}) {
    const TRegion r = TRegion::RoundRect(3, 4, 3 + w, 4 + h, ew, eh);
    EXPECT_EQ(r.Bounds(), Rect(3, 4, 2 + w, 3 + h)) << w << "x" << h;
    for (int y = 4; y < 3 + h; ++y)
      for (int x = 3; x < 2 + w; ++x) {
        const int mx = 3 + (2 + w - 1 - x), my = 4 + (3 + h - 1 - y);
        EXPECT_EQ(r.Contains(x, y), r.Contains(mx, y));
        EXPECT_EQ(r.Contains(x, y), r.Contains(x, my));
      }
  }
  // Tiny corner ellipses give the plain rectangle, less its last column and row.
  EXPECT_TRUE(TRegion::RoundRect(0, 0, 10, 10, 1, 1) == TRegion(Rect(0, 0, 9, 9)));
  EXPECT_TRUE(TRegion::RoundRect(0, 0, 10, 10, 2, 2) == TRegion(Rect(0, 0, 9, 9)));
  EXPECT_TRUE(TRegion::RoundRect(10, 10, 0, 0, 2, 2) == TRegion(Rect(0, 0, 9, 9)));
  EXPECT_TRUE(TRegion::RoundRect(0, 0, 1, 10, 0, 0).IsEmpty());
  EXPECT_TRUE(TRegion::RoundRect(0, 0, 10, 1, 0, 0).IsEmpty());
}

// Where each top row of a rounded corner starts, as Windows' region
// functions answered for a 400 x 400 rectangle (seen under Wine).
TEST(Region, RoundRectCornersHaveThePlatformsPixels) {
  struct Case { int ew, eh; std::vector<int> insets; };
  const Case cases[] = {
      {3, 3, {1}},
      {6, 6, {2, 1}},
      {9, 9, {3, 1, 1}},
      {16, 16, {5, 4, 2, 2, 1}},
      {23, 23, {8, 6, 5, 3, 3, 2, 1, 1}},
      {40, 40, {16, 13, 10, 9, 8, 6, 5, 5, 4, 3, 2, 2, 2, 1, 1, 1}},
      {65, 3, {10}},
      {20, 7, {5, 2, 1}},
      {33, 12, {10, 6, 3, 2, 1}},
      {64, 31, {24, 18, 15, 12, 10, 8, 6, 5, 4, 3, 2, 1, 1}},
      {9, 51, {4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}},
      {41, 17, {14, 9, 6, 4, 3, 1, 1}},
      {2, 2, {}},
  };
  for (const Case& c : cases) {
    const TRegion r = TRegion::RoundRect(0, 0, 400, 400, c.ew, c.eh);
    std::vector<int> seen;
    for (int y = 0; y < 200; ++y) {
      int x = 0;
      while (x < 200 && !r.Contains(x, y)) ++x;
      if (x == 0) break;
      seen.push_back(x);
    }
    EXPECT_EQ(seen, c.insets) << c.ew << "x" << c.eh;
  }
}

TEST(Region, NarrowCornerEllipsesFinishTheirTipStraight) {
  // A 3 x 31 corner ellipse: the walk along the outline ends four rows below
  // the top (row 4 starts one pixel in, row 5 at the edge); the four rows
  // above it start one pixel in as well.
  EXPECT_EQ(TRegion::RoundRectTipRows(0, 0, 400, 400, 3, 31), 4);
  const TRegion r = TRegion::RoundRect(0, 0, 400, 400, 3, 31);
  for (int y = 0; y < 5; ++y) {
    EXPECT_FALSE(r.Contains(0, y)) << y;
    EXPECT_TRUE(r.Contains(1, y)) << y;
    EXPECT_TRUE(r.Contains(397, y)) << y;
    EXPECT_FALSE(r.Contains(398, y)) << y;
  }
  EXPECT_TRUE(r.Contains(0, 5));
  for (auto [ew, eh] : {std::pair{40, 40}, {65, 3}, {2048, 777}, {1, 1}})
    EXPECT_EQ(TRegion::RoundRectTipRows(0, 0, 4000, 4000, ew, eh), 0) << ew << "x" << eh;
}

TEST(Region, TrianglesHaveThePlatformsPixels) {
  struct Case { std::vector<Point> points; std::vector<std::array<int, 3>> rows; };  // y, left, right
  const Case cases[] = {
      {{{2, 1}, {17, 6}, {5, 13}},
       {{2, 3, 5}, {3, 3, 8}, {4, 3, 11}, {5, 3, 14}, {6, 4, 17}, {7, 4, 16}, {8, 4, 14}, {9, 4, 12},
        {10, 5, 11}, {11, 5, 9}, {12, 5, 7}}},
      {{{19, 0}, {0, 3}, {19, 5}}, {{1, 13, 19}, {2, 7, 19}, {3, 0, 19}, {4, 10, 19}}},
      {{{0, 0}, {10, 0}, {0, 10}},
       {{0, 0, 10}, {1, 0, 9}, {2, 0, 8}, {3, 0, 7}, {4, 0, 6}, {5, 0, 5}, {6, 0, 4}, {7, 0, 3}, {8, 0, 2}, {9, 0, 1}}},
  };
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      std::vector<Point> pts = c.points;
      if (reversed) std::reverse(pts.begin(), pts.end());
      RegionBuilder expected;
      for (auto [y, l, r] : c.rows) expected.Add(Rect(l, y, r, y + 1));
      EXPECT_TRUE(TRegion::Polygon(pts) == expected.Build()) << c.points[0].x << "," << c.points[0].y;
    }
  }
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

TEST(Region, BuilderUnitesThousandsOfPiecesLikePixman) {
  // Frame-sized squares (the counting sort), far-flung ones (the general
  // sort) and tall overlapping strips (so tangled the sweep hands over to
  // pixman): every way must give the plain union.
  struct Case { int count, spread, maxSize; };
  for (const Case c : {Case{3588, 1100, 60}, Case{500, 100000000, 5000000}, Case{1200, 400, 400}, Case{1, 10, 10}}) {
    std::mt19937 rng(c.count);
    std::uniform_int_distribution<int> at(-c.spread / 10, c.spread), size(-c.maxSize / 10, c.maxSize);
    RegionBuilder builder;
    pixman_region32_t expected;
    pixman_region32_init(&expected);
    for (int i = 0; i < c.count; ++i) {
      const int x = at(rng), y = at(rng);
      const Rect r(x, y, x + size(rng), y + size(rng));
      builder.Add(r);
      const Rect n = r.Normalized();
      pixman_region32_union_rect(&expected, &expected, n.left, n.top, static_cast<unsigned>(n.Width()),
                                 static_cast<unsigned>(n.Height()));
    }
    TRegion wanted;
    pixman_region32_copy(const_cast<pixman_region32_t*>(wanted.Raw()), &expected);
    pixman_region32_fini(&expected);
    const TRegion built = builder.Build();
    EXPECT_TRUE(built == wanted) << c.count << " pieces over " << c.spread;
    EXPECT_EQ(built.RectCount(), wanted.RectCount());
    // The swept bands are handed to pixman without its validation: they must
    // pass its own consistency check.
    EXPECT_TRUE(pixman_region32_selfcheck(const_cast<pixman_region32_t*>(built.Raw())));
  }
}

TEST(Region, ExtremeIntegersClipOrComeOutEmpty) {
  const int v[] = {INT_MIN, INT_MIN + 1, -(1 << 29) - 1, -1, 0, 1, 30, (1 << 29) + 1, INT_MAX - 1, INT_MAX};
  TBitmap src(16, 12), dst(16, 12);
  src.Fill(RGB(9, 9, 9));
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> pick(0, 9);
  // Each of these shapes may rasterise the whole band of rows: a few dozen do.
  for (int i = 0; i < 60; ++i) {
    const int a = v[pick(rng)], b = v[pick(rng)], c = v[pick(rng)], d = v[pick(rng)], e = v[pick(rng)],
              f = v[pick(rng)];
    TRegion r = TRegion::RoundRect(a, b, c, d, e, f);
    r.Xor(TRegion::Polygon({{a, b}, {c, d}, {e, f}}));
    r.Unite(TRegion(Rect(c, a, d, b)));
    r.Intersect(TRegion::Polygon({{f, e}, {b, c}, {a, d}, {e, e}}));
    r.Offset(a, f);
    RegionBuilder builder;
    builder.Add(r);
    builder.Add(Rect(a, b, c, d));
    CopyThroughRegion(dst, src, builder.Build());
    CopyThroughRegion(dst, src, r);
  }
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_TRUE(dst.Pixel(x, y) == 0u || dst.Pixel(x, y) == RGB(9, 9, 9));
  // Shapes that reach past the rasterised band keep their middle.
  EXPECT_TRUE(TRegion::RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX).Contains(0, 0));
  EXPECT_FALSE(TRegion::RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX).Contains(-(1 << 28), -(1 << 28) + 10));
  EXPECT_TRUE(TRegion::RoundRect(0, 0, INT_MAX, INT_MAX, 0, 0).Contains(1000, 1000));
  EXPECT_TRUE(TRegion::RoundRect(5, 5, 5, 50, 10, 10).IsEmpty());
}

TEST(CopyThroughRegion, CopiesSpansOfEveryWidthExactly) {
  // Spans of 1 to 40 pixels cover every way a span is moved (3 to 120 bytes),
  // several to a band, some reaching off either bitmap.
  TBitmap src(97, 41), dst(90, 45);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, RGB(x, y, 100 + (x * 7 + y) % 100));
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> at(-10, 100), width(1, 40), height(1, 4);
  RegionBuilder builder;
  for (int i = 0; i < 150; ++i) {
    const int x = at(rng), y = at(rng) / 2;
    builder.Add(Rect(x, y, x + width(rng), y + height(rng)));
  }
  const TRegion region = builder.Build();
  dst.Fill(RGB(1, 1, 1));
  CopyThroughRegion(dst, src, region);
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      const bool copied = region.Contains(x, y) && x < src.Width() && y < src.Height();
      ASSERT_EQ(dst.Pixel(x, y), copied ? src.Pixel(x, y) : RGB(1, 1, 1)) << x << "," << y;
    }
}

TEST(ComposeThroughRegion, TakesInsideWhereTheRegionCoversAndOutsideElsewhere) {
  // Scattered boxes, some reaching off the frame, and bands leaving whole
  // rows uncovered above, between and below them; then sizes that differ,
  // where the frame keeps what the outside picture does not reach.
  const auto picture = [](int w, int h, int salt) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x, y, salt));
    return b;
  };
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> at(-10, 60), width(1, 30), height(1, 6);
  struct Case { int w, h, outW, outH, inW, inH, boxes; };
  for (const Case& c : {Case{50, 30, 50, 30, 50, 30, 40}, Case{50, 30, 50, 30, 50, 30, 0}, Case{7, 5, 7, 5, 7, 5, 3},
                        Case{50, 30, 40, 35, 50, 20, 40}}) {
    RegionBuilder builder;
    for (int i = 0; i < c.boxes; ++i) {
      const int x = at(rng), y = at(rng) / 2;
      builder.Add(Rect(x, y, x + width(rng), y + height(rng)));
    }
    // A box wholly below the frame, after a gap of uncovered rows, and a
    // comb of one-pixel teeth, so one band holds as many boxes as blinds do.
    builder.Add(Rect(5, c.h + 5, 9, c.h + 8));
    for (int x = -1; x < c.w + 2; x += 2) builder.Add(Rect(x, 2, x + 1, 4));
    // Teeth of a ragged edge, each ending on a row of its own, some wide
    // enough to join their neighbours: one-row bands of many boxes, each a
    // little different from the one above.
    for (int x = -4; x < c.w + 30; x += 2) builder.Add(Rect(x, 12, x + 1 + (x % 8 == 0), 13 + (x + 4) * 7 % 11));
    const TRegion region = builder.Build();
    const TBitmap outside = picture(c.outW, c.outH, 1), inside = picture(c.inW, c.inH, 2);
    TBitmap expected = picture(c.w, c.h, 3), composed = expected;
    Draw(expected, 0, 0, outside);
    CopyThroughRegion(expected, inside, region);
    ComposeThroughRegion(composed, outside, inside, region);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(composed.Pixel(x, y), expected.Pixel(x, y)) << c.w << "x" << c.h << " at " << x << "," << y;
  }
}
