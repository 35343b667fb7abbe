#pragma once
// The order of a shuffled show: every picture of the list once, in random
// order, before any comes again (a round), and a new round never opens
// with the picture that closed the last one. The order of a round is drawn
// when it begins, so the next picture is known ahead without drawing.
#include <cstddef>
#include <vector>

#include "graphics/Random.h"

namespace imagesaver {

class TPictureDeck {
 public:
  // The list index shown next of a list of count pictures (count > 0); a
  // new round's order is drawn from random when the last round is over.
  int Draw(int count, TRandomGenerator& random);
  // What Draw gives next, drawing nothing.
  int Peek(int count, const TRandomGenerator& random) const;

 private:
  // A round over count pictures whose first is not last (when count > 1
  // and last is one of them), uniform among all such orders.
  static std::vector<int> Deal(int count, int last, TRandomGenerator& random);
  bool RoundOver(int count) const { return next_ >= order_.size() || order_.size() != static_cast<std::size_t>(count); }

  std::vector<int> order_;
  std::size_t next_ = 0;
  int last_ = -1;
};

}  // namespace imagesaver
