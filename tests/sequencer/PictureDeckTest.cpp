// The order of a shuffled show: rounds that hold every picture once, no
// picture twice in a row across a round's border, every order of a round
// as likely as another, and the next picture known ahead without drawing.
#include "FullscreenFormP/PictureDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace imagesaver {
namespace {

TEST(PictureDeck, EveryRoundHoldsEachPictureOnceAndNoBorderRepeats) {
  for (int count : {1, 2, 3, 7, 50}) {
    TRandomGenerator random(static_cast<std::uint64_t>(count));
    TPictureDeck deck;
    int previous = -1;
    for (int round = 0; round < 200; ++round) {
      std::vector<int> seen;
      for (int i = 0; i < count; ++i) {
        const int index = deck.Draw(count, random);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, count);
        if (count > 1) ASSERT_NE(index, previous) << "count " << count << " round " << round;
        previous = index;
        seen.push_back(index);
      }
      std::sort(seen.begin(), seen.end());
      std::vector<int> all(static_cast<std::size_t>(count));
      std::iota(all.begin(), all.end(), 0);
      ASSERT_EQ(seen, all) << "count " << count << " round " << round;
    }
  }
}

TEST(PictureDeck, PeekTellsTheNextDrawWithinAndAcrossRounds) {
  TRandomGenerator random(5);
  TPictureDeck deck;
  for (int i = 0; i < 40; ++i) {
    const int peeked = deck.Peek(4, random);
    EXPECT_EQ(deck.Peek(4, random), peeked);
    EXPECT_EQ(deck.Draw(4, random), peeked) << i;
  }
}

// Rounds after the first: the 3! orders of three pictures whose first is
// not the previous round's last are four for each last picture; each of
// them must come up as often as the others.
TEST(PictureDeck, LaterRoundsAreUniformAmongTheOrdersAllowed) {
  TRandomGenerator random(11);
  TPictureDeck deck;
  std::map<std::vector<int>, long> orders;
  int last = deck.Draw(3, random);
  last = deck.Draw(3, random);
  last = deck.Draw(3, random);
  const long rounds = 60000;
  for (long r = 0; r < rounds; ++r) {
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) order.push_back(deck.Draw(3, random));
    ASSERT_NE(order[0], last);
    ++orders[{last, order[0], order[1], order[2]}];
    last = order[2];
  }
  // 3 last pictures x 4 orders each.
  ASSERT_EQ(orders.size(), 12u);
  std::map<int, long> byLast;
  for (const auto& [key, n] : orders) byLast[key[0]] += n;
  double chi = 0;
  for (const auto& [key, n] : orders) {
    const double expected = byLast[key[0]] / 4.0;
    chi += (n - expected) * (n - expected) / expected;
  }
  // 9 degrees of freedom; about four standard deviations above the mean.
  EXPECT_LT(chi, 9 + 4 * std::sqrt(18.0) + 5);
}

TEST(PictureDeck, ListOfAnotherSizeStartsAFreshRound) {
  TRandomGenerator random(3);
  TPictureDeck deck;
  deck.Draw(5, random);
  std::vector<int> seen;
  for (int i = 0; i < 2; ++i) seen.push_back(deck.Draw(2, random));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace imagesaver
