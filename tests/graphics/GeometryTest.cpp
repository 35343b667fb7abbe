/*
 * Checks the integer scaling, halving and rectangle helpers against fixed values, mostly where
 * rounding, overflow, signs or edges decide the answer.
 */
#include <gtest/gtest.h>

#include <climits>

#include "graphics/Geometry.h"

using namespace imagesaver;

TEST(MulDiv, RoundsHalvesAwayFromZeroWithA64BitIntermediate) {
  struct Case { int a, b, c, expected; };
  // 5*1/2 is 2.5 and gives 3, while -2.5 gives -3. 100000*100000 needs more than 32 bits before
  // the division brings it back into range.
  const Case cases[] = {
      {10, 10, 4, 25},        {5, 1, 2, 3},          {-5, 1, 2, -3},       {5, -1, 2, -3},
      {5, 1, -2, -3},         {-5, -1, -2, -3},      {7, 1, 3, 2},         {8, 1, 3, 3},
      {1024, 50, 100, 512},   {1023, 1, 2, 512},     {1, 1, 3, 0},         {-1, 1, 3, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},          {100000, 100000, 100000, 100000},
      {768, 1024, 1024, 768}, {0, 5, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MulDiv, AnswersMinusOneForAZeroDivisorOrAnOverflow) {
  EXPECT_EQ(MulDiv(5, 5, 0), -1);
  EXPECT_EQ(MulDiv(INT_MAX, 4, 1), -1);
  EXPECT_EQ(MulDiv(INT_MIN, 2, 1), -1);
}

TEST(Half, TruncatesTowardZero) {
  EXPECT_EQ(half(7), 3);
  // An arithmetic right shift would give -4 here, and -1 for half(-1).
  EXPECT_EQ(half(-7), -3);
  EXPECT_EQ(half(8), 4);
  EXPECT_EQ(half(-1), 0);
}

TEST(RectTest, IsHalfOpenAndPutsEndsInOrder) {
  const Rect r(2, 3, 5, 7);
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.Height(), 4);
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_FALSE(r.Contains(5, 3));
  EXPECT_FALSE(r.Contains(2, 7));
  EXPECT_EQ(Rect(5, 7, 2, 3).Normalized(), r);
  EXPECT_TRUE(Rect(5, 0, 5, 10).IsEmpty());
  // Ends out of order count as empty; IsEmpty does not swap them first.
  EXPECT_TRUE(Rect(6, 0, 5, 10).IsEmpty());
  // The larger left and top, the smaller right and bottom: 4, 3, 5, 4.
  EXPECT_EQ(r.Intersect(Rect(4, 0, 100, 4)), Rect(4, 3, 5, 4));
  EXPECT_TRUE(r.Intersect(Rect(10, 10, 20, 20)).IsEmpty());
}
