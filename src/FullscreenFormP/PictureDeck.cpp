#include "FullscreenFormP/PictureDeck.h"

#include <numeric>
#include <utility>

namespace imagesaver {

std::vector<int> TPictureDeck::Deal(int count, int last, TRandomGenerator& random) {
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  int i = 0;
  if (count > 1 && last >= 0 && last < count) {
    // The first is drawn from all but the last one shown; the rest is an
    // ordinary shuffle of what remains.
    std::swap(order[static_cast<std::size_t>(last)], order.back());
    std::swap(order[0], order[static_cast<std::size_t>(random.Random(count - 1))]);
    i = 1;
  }
  for (; i < count - 1; ++i)
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i + random.Random(count - i))]);
  return order;
}

int TPictureDeck::Draw(int count, TRandomGenerator& random) {
  if (count <= 0) return 0;
  if (RoundOver(count)) {
    // A list that changed size starts afresh.
    if (order_.size() != static_cast<std::size_t>(count)) last_ = -1;
    order_ = Deal(count, last_, random);
    next_ = 0;
  }
  last_ = order_[next_++];
  return last_;
}

int TPictureDeck::Peek(int count, const TRandomGenerator& random) const {
  if (count <= 0) return 0;
  if (!RoundOver(count)) return order_[next_];
  TRandomGenerator copy = random;
  return Deal(count, order_.size() == static_cast<std::size_t>(count) ? last_ : -1, copy)[0];
}

}  // namespace imagesaver
