#include "graphics/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace imagesaver {
namespace {

TEST(Random, StaysInRangeForSmallAndHugeBounds) {
  RandomSeed(1);
  for (int n : {1, 2, 3, 7, 100, 1000, 1 << 30, (1 << 30) + (1 << 29), INT_MAX})
    for (int i = 0; i < 20000; ++i) {
      const int r = Random(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LT(r, n) << n;
    }
  for (int n : {0, -1, INT_MIN}) EXPECT_EQ(Random(n), 0) << n;
  for (int i = 0; i < 20000; ++i) {
    const double r = RandomReal();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// Counts of every value of Random(n) over many draws, against the uniform
// expectation by a chi-square statistic; each bound is about four standard
// deviations above its mean, so a fair generator stays well inside it.
TEST(Random, IsUniform) {
  RandomSeed(2);
  for (int n : {2, 3, 7, 10, 127}) {
    std::vector<long> count(n);
    const long draws = 2000L * n;
    for (long i = 0; i < draws; ++i) ++count[Random(n)];
    double chi = 0;
    for (long c : count) chi += double(c - 2000) * double(c - 2000) / 2000.0;
    EXPECT_LT(chi, (n - 1) + 4 * std::sqrt(2.0 * (n - 1)) + 10) << n;
  }
  // Where a biased reduction shows most: a bound just under a power of two
  // halves, whose low and high halves must come up equally often.
  const int n = (1 << 30) + (1 << 29);
  long low = 0;
  for (int i = 0; i < 200000; ++i) low += Random(n) < n / 2;
  EXPECT_NEAR(low / 200000.0, 0.5, 0.01);
  double sum = 0;
  for (int i = 0; i < 200000; ++i) sum += RandomReal();
  EXPECT_NEAR(sum / 200000.0, 0.5, 0.005);
}

TEST(Random, SeedingRepeatsTheSequence) {
  std::vector<int> a, b;
  RandomSeed(0);
  for (int i = 0; i < 50; ++i) a.push_back(Random(1000));
  RandomSeed(0);
  for (int i = 0; i < 50; ++i) b.push_back(Random(1000));
  EXPECT_EQ(a, b);
  RandomSeed(1);
  b.clear();
  for (int i = 0; i < 50; ++i) b.push_back(Random(1000));
  EXPECT_NE(a, b);
}

// A copy of the program's generator tells the next draw without taking it.
int PeekRandom(int n) {
  TRandomGenerator copy = ProgramRandom();
  return copy.Random(n);
}

TEST(Random, PeekTellsTheNextDrawWithoutTakingIt) {
  RandomSeed(99);
  for (int n : {1, 2, 3, 7, 1000, 123456789}) {
    const int peeked = PeekRandom(n);
    EXPECT_EQ(PeekRandom(n), peeked) << n;
    EXPECT_EQ(Random(n), peeked) << n;
  }
}

TEST(Random, GeneratorOfItsOwnLeavesTheProgramsAlone) {
  RandomSeed(42);
  TRandomGenerator own = NewRandomGenerator();
  const int programNext = PeekRandom(1000);
  TRandomGenerator copy = own;
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(own.Random(1000));
  for (int i = 0; i < 20; ++i) b.push_back(copy.Random(1000));
  EXPECT_EQ(a, b);
  EXPECT_EQ(Random(1000), programNext);
  // The same seed makes the same generator of its own.
  RandomSeed(42);
  TRandomGenerator again = NewRandomGenerator();
  EXPECT_EQ(again.Random(1000), a[0]);
  EXPECT_EQ(&ProgramRandom(), &ProgramRandom());
}

}  // namespace
}  // namespace imagesaver
