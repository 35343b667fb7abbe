// The region builders on their own: strip geometry, jitter limits, the
// scatter ahead of a sparkle edge and the random block grid. The random
// builders run on a fixed seed and are checked by structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Daskelscreen/RegionBuilders.h"
#include "graphics/Random.h"

namespace imagesaver {
namespace {

// The covered columns of one row, as a sorted list of [from, to) runs.
std::vector<std::pair<int, int>> RowRuns(const TRegion& r, int y, int W) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < W; ++x) {
    if (!r.Contains(x, y)) continue;
    if (!runs.empty() && runs.back().second == x) runs.back().second = x + 1;
    else runs.push_back({x, x + 1});
  }
  return runs;
}

bool Full(const TRegion& r, int W, int H) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (!r.Contains(x, y)) return false;
  return true;
}

// ---- blinds ----

TEST(BlindsRegion, DoubleExtentFillsTheFirstSetAtHalfWayThenGrowsTheGaps) {
  const int W = 100, H = 40;
  const TRegion half = BlindsRegion(W, 0, blFromFar, blNone, 0, W, H);  // 2X = W
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(half.Contains(x, y), y % 10 < 5) << x << "," << y;
  const TRegion later = BlindsRegion(W + 30, 0, blFromFar, blNone, 0, W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(later.Contains(x, y), y % 10 < 5 || x >= W - 30) << x << "," << y;
  EXPECT_TRUE(Full(BlindsRegion(2 * W, 0, blFromFar, blNone, 0, W, H), W, H));
}

TEST(BlindsRegion, StripsWithinTheBandOfFullWidthSnapToFull) {
  const int W = 100, H = 20;
  const TRegion r = BlindsRegion(92, 0, blFromNear, blNone, 9, W, H);  // 92 + 9 > 100
  for (int y = 0; y < H; ++y) EXPECT_EQ(RowRuns(r, y, W).size(), y % 10 < 5 ? 1u : 0u);
  EXPECT_TRUE(r.Contains(99, 0));
  const TRegion notYet = BlindsRegion(90, 0, blFromNear, blNone, 9, W, H);  // 90 + 9 = 99
  EXPECT_FALSE(notYet.Contains(90, 0));
  EXPECT_TRUE(notYet.Contains(89, 0));
}

TEST(BlindsRegion, ModesFourAndFiveFillTheGapsFromTheOtherSide) {
  const int W = 60, H = 20;
  struct Case { BlindsMode mode; bool firstFromLeft; };
  for (Case c : {Case{blNearThenFar, true}, Case{blFarThenNear, false}}) {
    const TRegion early = BlindsRegion(20, 0, c.mode, blNone, 0, W, H);
    EXPECT_EQ(early.Contains(0, 0), c.firstFromLeft) << c.mode;
    EXPECT_EQ(early.Contains(W - 1, 0), !c.firstFromLeft) << c.mode;
    EXPECT_FALSE(early.Contains(0, 5));
    const TRegion late = BlindsRegion(W + 20, 0, c.mode, blNone, 0, W, H);
    EXPECT_TRUE(late.Contains(30, 0));
    EXPECT_EQ(late.Contains(0, 5), !c.firstFromLeft) << c.mode;
    EXPECT_EQ(late.Contains(W - 1, 5), c.firstFromLeft) << c.mode;
  }
}

TEST(BlindsRegion, BothWaysAlternatingIsCompleteOnlyAtTheFullExtents) {
  const int W = 50, H = 30;
  EXPECT_TRUE(Full(BlindsRegion(W, H, blAlternating, blAlternating, 0, W, H), W, H));
  EXPECT_FALSE(Full(BlindsRegion(W - 1, H - 1, blAlternating, blAlternating, 0, W, H), W, H));
  EXPECT_FALSE(Full(BlindsRegion(W - 1, 0, blAlternating, blAlternating, 0, W, H), W, H));
}

TEST(BlindsRegion, SingleExtentCoversOnlyTheFirstSetForOneSidedModes) {
  const int W = 50, H = 30;
  for (BlindsMode mode : {blFromFar, blFromNear, blNearThenFar, blFarThenNear}) {
    const TRegion r = BlindsRegion(W, 0, mode, blNone, 0, W, H);
    for (int y = 0; y < H; ++y) EXPECT_EQ(r.Contains(25, y), y % 10 < 5) << mode;
  }
}

TEST(BlindsRegion, ColumnsMirrorRows) {
  const int W = 40, H = 60;
  const TRegion rows = BlindsRegion(70, 0, blFromFar, blNone, 0, H, W);  // on the transposed frame
  const TRegion columns = BlindsRegion(0, 70, blNone, blFromFar, 0, W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(columns.Contains(x, y), rows.Contains(y, x)) << x << "," << y;
}

TEST(BlindsRegion, NothingForModeZeroOrAnEmptyFrame) {
  EXPECT_TRUE(BlindsRegion(50, 50, blNone, blNone, 4, 100, 100).IsEmpty());
  EXPECT_TRUE(BlindsRegion(50, 50, blFromFar, blFromFar, 4, 0, 100).IsEmpty());
  EXPECT_TRUE(BlindsRegion(50, 50, blFromFar, blFromFar, 4, 100, 0).IsEmpty());
}

// ---- ragged ----

TEST(RaggedRegion, StripsAreFiveRowsPlusTheRemainderAndStartEveryFiveRows) {
  // Once X = W there is no jitter: with 23 rows the strips are 8 rows tall
  // at 0, 5, 10, 15 and 20, the fourth ending at 23 and the last reaching 28.
  const int W = 30, H = 23;
  EXPECT_TRUE(Full(RaggedRegion(W, 0, rgFromNear, rgNone, W, H), W, H));
  EXPECT_EQ(RaggedRegion(W, 0, rgFromNear, rgNone, W, H).Bounds(), Rect(0, 0, W, 28));  // last strip 20..28, clipped by the frame
}

struct RaggedCase { int mode; const char* name; };

// For each row the covered run(s) must sit within the jitter limit of the
// straight edge.
TEST(RaggedRegion, RowEndsJitterWithinTheLimitAndDifferBetweenStrips) {
  const int W = 140, H = 200, X = 70;  // c = W / 7 = 20: ends move by at most 19
  const int c = W / 7;
  for (RaggedMode mode : {rgFromFar, rgFromNear, rgFromCentre, rgToCentre}) {
    RandomSeed(1234 + mode);
    const TRegion r = RaggedRegion(X, 0, mode, rgNone, W, H);
    std::vector<int> ends;
    for (int y = 0; y < H; ++y) {
      const auto runs = RowRuns(r, y, W);
      ASSERT_FALSE(runs.empty()) << mode << " row " << y;
      switch (mode) {
        case rgFromFar:
          ASSERT_EQ(runs.size(), 1u);
          EXPECT_EQ(runs[0].second, W);
          EXPECT_LE(std::abs(runs[0].first - (W - X)), c - 1) << y;
          ends.push_back(runs[0].first);
          break;
        case rgFromNear:
          ASSERT_EQ(runs.size(), 1u);
          EXPECT_EQ(runs[0].first, 0);
          EXPECT_LE(std::abs(runs[0].second - X), c - 1) << y;
          ends.push_back(runs[0].second);
          break;
        case rgFromCentre:  // one run about the centre line, each end within half the jitter
          ASSERT_EQ(runs.size(), 1u);
          EXPECT_LE(std::abs(runs[0].first - (W - X) / 2), c / 2) << y;
          EXPECT_LE(std::abs(runs[0].second - (W + X) / 2), c / 2) << y;
          ends.push_back(runs[0].first);
          break;
        case rgToCentre:  // runs from both sides, each end within half the jitter of X/2
          ASSERT_EQ(runs.size(), 2u);
          EXPECT_EQ(runs[0].first, 0);
          EXPECT_EQ(runs[1].second, W);
          EXPECT_LE(std::abs(runs[0].second - X / 2), c / 2) << y;
          EXPECT_LE(std::abs(runs[1].first - (W - X / 2)), c / 2) << y;
          ends.push_back(runs[0].second);
          break;
        case rgNone:
          break;
      }
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_GT(std::unique(ends.begin(), ends.end()) - ends.begin(), 5) << "mode " << mode << " does not jitter";
  }
}

TEST(RaggedRegion, EdgesAreStraightAndCompleteOnceTheExtentReachesTheSide) {
  // Even sides: from both sides to the centre, each half covers half the side.
  const int W = 70, H = 34;
  RandomSeed(7);
  for (RaggedMode mode : {rgFromFar, rgFromNear, rgFromCentre, rgToCentre}) {
    EXPECT_TRUE(Full(RaggedRegion(W, 0, mode, rgNone, W, H), W, H)) << mode;
    EXPECT_TRUE(Full(RaggedRegion(0, H, rgNone, mode, W, H), W, H)) << mode;
  }
}

TEST(RaggedRegion, ColumnEndsJitterAlongY) {
  const int W = 100, H = 140, Y = 50, c = H / 7;
  RandomSeed(99);
  const TRegion r = RaggedRegion(0, Y, rgNone, rgFromNear, W, H);
  for (int x = 0; x < W; ++x) {
    int end = 0;
    while (end < H && r.Contains(x, end)) ++end;
    for (int y = end; y < H; ++y) ASSERT_FALSE(r.Contains(x, y)) << x << "," << y;
    EXPECT_LE(std::abs(end - Y), c - 1) << x;
  }
}

TEST(RaggedRegion, NothingWhenBothModesAreZero) {
  EXPECT_TRUE(RaggedRegion(10, 10, rgNone, rgNone, 50, 50).IsEmpty());
}

// ---- sparkle ----

// Per block distance i (1 = next to the edge), the share of rows in which
// the block ahead of a left-to-right edge is present.
std::vector<double> BlockShares(int W, int H, int X, int f, int count) {
  RandomSeed(2024);
  const TRegion r = SparkleRegion(X, 0, spFromNear, spNone, W, H);
  std::vector<double> share(count + 1, 0.0);
  for (int i = 1; i <= count; ++i) {
    int present = 0;
    for (int y = 0; y < H; ++y) present += r.Contains(X + f * (i - 1), y);
    share[i] = static_cast<double>(present) / H;
  }
  return share;
}

TEST(SparkleRegion, ScatterReachesATenthOfTheSideAheadOfTheEdge) {
  // 400 wide: e = 40, f = 2, 20 blocks; 100 wide: e = 10, f = 2, 5 blocks.
  struct Case { int W, X, reach; };
  for (Case c : {Case{400, 150, 40}, Case{100, 30, 10}}) {
    RandomSeed(5);
    const int H = 300;
    const TRegion r = SparkleRegion(c.X, 0, spFromNear, spNone, c.W, H);
    bool farthestSeen = false;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < c.X; ++x) ASSERT_TRUE(r.Contains(x, y));
      for (int x = c.X + c.reach; x < c.W; ++x) ASSERT_FALSE(r.Contains(x, y)) << x << "," << y;
      farthestSeen |= r.Contains(c.X + c.reach - 1, y);
    }
    EXPECT_TRUE(farthestSeen) << c.W;
  }
}

TEST(SparkleRegion, NearBlocksAreTwiceAsLikelyAsFarOnes) {
  // 400 wide: blocks 1..15 are near (present with 2/i), 16..20 far (1/i).
  // Each row lies in two overlapping bands, so a block shows in a row with
  // 1 - (1 - q)^2.
  const int W = 400, H = 4000, X = 100;
  const std::vector<double> share = BlockShares(W, H, X, 2, 20);
  for (int i = 1; i <= 20; ++i) {
    const double q = std::min(1.0, (i <= 15 ? 2.0 : 1.0) / i);
    const double expected = 1 - (1 - q) * (1 - q);
    EXPECT_NEAR(share[i], expected, 0.04) << "block " << i;
  }
  EXPECT_EQ(share[1], 1.0);
}

TEST(SparkleRegion, FromTheRightAndDownTheColumnsMirrorTheScatter) {
  const int W = 200, H = 120, X = 80, Y = 50;
  RandomSeed(3);
  const TRegion right = SparkleRegion(X, 0, spFromFar, spNone, W, H);
  for (int y = 0; y < H; ++y) {
    for (int x = W - X; x < W; ++x) ASSERT_TRUE(right.Contains(x, y));
    for (int x = 0; x < W - X - W / 10; ++x) ASSERT_FALSE(right.Contains(x, y));
  }
  const TRegion top = SparkleRegion(0, Y, spNone, spFromNear, W, H);
  for (int x = 0; x < W; ++x) {
    for (int y = 0; y < Y; ++y) ASSERT_TRUE(top.Contains(x, y));
    for (int y = Y + H / 10; y < H; ++y) ASSERT_FALSE(top.Contains(x, y));
  }
}

TEST(SparkleRegion, EndsAsAPlainWipeOnceTheEdgeReachesTheSide) {
  EXPECT_TRUE(Full(SparkleRegion(200, 0, spFromFar, spNone, 200, 50), 200, 50));
  EXPECT_TRUE(Full(SparkleRegion(0, 50, spNone, spFromNear, 200, 50), 200, 50));
  EXPECT_TRUE(SparkleRegion(10, 10, spNone, spNone, 200, 50).IsEmpty());
}

// ---- random blocks ----

TEST(RandomBlocksRegion, NoSquareAtZeroAndEverySquareAtHundred) {
  RandomSeed(11);
  EXPECT_TRUE(RandomBlocksRegion(1024, 768, 0).IsEmpty());
  EXPECT_TRUE(Full(RandomBlocksRegion(300, 200, 100), 300, 200));
  EXPECT_TRUE(Full(RandomBlocksRegion(200, 300, 100), 200, 300));
}

TEST(RandomBlocksRegion, SquaresSitOnTheGridOfTheSizeForTheProgress) {
  // 1024 x 768 at p = 50: d = 768 / 50 + 5 = 20, squares 40 wide centred on
  // multiples of 20, so every edge lies on a multiple of 20.
  RandomSeed(12);
  const TRegion r = RandomBlocksRegion(1024, 768, 50);
  ASSERT_FALSE(r.IsEmpty());
  r.ForEachRect([](const Rect& b) {
    EXPECT_EQ(b.left % 20, 0);
    EXPECT_EQ(b.right % 20, 0);
    EXPECT_EQ(b.top % 20, 0);
    EXPECT_EQ(b.bottom % 20, 0);
  });
  // Each 20 x 20 cell is covered by the squares of its four corner points.
  int cells = 0, covered = 0;
  for (int y = 10; y < 760; y += 20)
    for (int x = 10; x < 1020; x += 20) {
      ++cells;
      covered += r.Contains(x, y);
    }
  EXPECT_NEAR(static_cast<double>(covered) / cells, 1 - 1.0 / 16, 0.03);
}

TEST(RandomBlocksRegion, TinyPicturesStillGetSquaresOfAtLeastOnePixel) {
  RandomSeed(13);
  EXPECT_TRUE(Full(RandomBlocksRegion(1, 1, 100), 1, 1));
  EXPECT_TRUE(Full(RandomBlocksRegion(3, 2, 100), 3, 2));
  EXPECT_TRUE(RandomBlocksRegion(0, 0, 100).IsEmpty());
}

}  // namespace
}  // namespace imagesaver
