#pragma once
// What the region files share: the storage kept for reuse, and boxes in
// pixman's banded form written band by band and handed over to a region
// without being validated again. Only the region files include this.
#include <pixman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "graphics/Geometry.h"

namespace imagesaver::bands {

// The storage of the last large region that went away, kept for the next
// one: a transition builds and drops regions of tens of thousands of boxes
// every frame, and fresh storage that size costs more in page faults than
// filling it. Only pixman allocates and frees the storage.
constexpr long kKeptBoxes = 1024;
inline thread_local bool spareGone = false;  // the spare of an ending thread is gone
struct SpareStorage {
  pixman_region32_t r;
  SpareStorage() { pixman_region32_init(&r); }
  ~SpareStorage() {
    pixman_region32_fini(&r);
    spareGone = true;
  }
  SpareStorage(const SpareStorage&) = delete;
  SpareStorage& operator=(const SpareStorage&) = delete;
};
inline SpareStorage* Spare() {
  if (spareGone) return nullptr;
  thread_local SpareStorage spare;
  return &spare;
}
// How many boxes a region's storage holds (0 for pixman's shared empty data).
inline long Capacity(const pixman_region32_t& r) { return r.data ? r.data->size : 0; }

inline pixman_box32_t Box(const Rect& r) {
  const Rect n = ClampCoords(r).Normalized();
  return pixman_box32_t{n.left, n.top, n.right, n.bottom};
}

// Fills order with the indices 0..n-1 in the order of key(i), ties in index
// order: a counting sort when the keys span a small range (frame coordinates
// do), else a sort. counts is scratch space.
template <typename Key>
void StableOrder(std::size_t n, Key key, std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& counts) {
  order.resize(n);
  if (n == 0) return;
  std::int64_t lo = key(0), hi = lo;
  for (std::size_t i = 1; i < n; ++i) {
    lo = std::min<std::int64_t>(lo, key(i));
    hi = std::max<std::int64_t>(hi, key(i));
  }
  if (hi - lo <= std::max<std::int64_t>(std::int64_t{1} << 16, 8 * static_cast<std::int64_t>(n))) {
    counts.assign(static_cast<std::size_t>(hi - lo + 2), 0);
    for (std::size_t i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(key(i) - lo + 1)];
    for (std::size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    for (std::size_t i = 0; i < n; ++i)
      order[counts[static_cast<std::size_t>(key(i) - lo)]++] = static_cast<std::uint32_t>(i);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
}

// Boxes in pixman's banded form, written band by band into storage that
// only grows, so that writing a box is a store rather than a checked append.
class BandWriter {
 public:
  void Clear() {
    used_ = bandStart_ = 0;
    left_ = std::numeric_limits<std::int32_t>::max();
    right_ = std::numeric_limits<std::int32_t>::min();
  }
  std::size_t Size() const { return used_; }
  const pixman_box32_t* Data() const { return store_.data(); }
  // The leftmost and rightmost column of all boxes written.
  std::int32_t Left() const { return left_; }
  std::int32_t Right() const { return right_; }
  // Adds the band of rows y0..y1 covered by the spans [first, last) (each
  // with x1 and x2), which are in order of their left ends and may overlap.
  template <typename It>
  void AddBand(It first, It last, std::int32_t y0, std::int32_t y1) {
    AddBand(first, last, first, first, y0, y1);
  }
  // The same for the spans of two such lists together.
  template <typename It, typename Jt>
  void AddBand(It a, It aEnd, Jt b, Jt bEnd, std::int32_t y0, std::int32_t y1) {
    if (a == aEnd && b == bEnd) return;
    const std::size_t bandBegin = used_;
    Reserve(static_cast<std::size_t>((aEnd - a) + (bEnd - b)));
    // The next span in order of left ends.
    std::int32_t x1 = 0, x2 = 0;
    const auto next = [&] {
      if (b == bEnd || (a != aEnd && a->x1 <= b->x1)) {
        x1 = a->x1;
        x2 = a->x2;
        ++a;
      } else {
        x1 = b->x1;
        x2 = b->x2;
        ++b;
      }
    };
    next();
    std::int32_t l = x1, r = x2;
    while (a != aEnd || b != bEnd) {
      next();
      if (x1 > r) {
        store_[used_++] = pixman_box32_t{l, y0, r, y1};
        l = x1;
      }
      r = std::max(r, x2);
    }
    store_[used_++] = pixman_box32_t{l, y0, r, y1};
    left_ = std::min(left_, store_[bandBegin].x1);
    right_ = std::max(right_, r);
    CloseBand(bandBegin, y0, y1);
  }

 private:
  void Reserve(std::size_t n) {
    if (store_.size() < used_ + n) store_.resize(std::max(used_ + n, 2 * store_.size()));
  }
  // Ends the band of rows y0..y1 whose boxes start at bandBegin. A band that
  // repeats the one just above it extends that one, so no two neighbouring
  // bands are alike.
  void CloseBand(std::size_t bandBegin, std::int32_t y0, std::int32_t y1) {
    pixman_box32_t* out = store_.data();
    const std::size_t count = used_ - bandBegin, previous = bandBegin - bandStart_;
    if (bandBegin > 0 && count == previous && out[bandStart_].y2 == y0 &&
        std::equal(out + bandBegin, out + used_, out + bandStart_,
                   [](const pixman_box32_t& a, const pixman_box32_t& b) { return a.x1 == b.x1 && a.x2 == b.x2; })) {
      for (std::size_t k = bandStart_; k < bandBegin; ++k) out[k].y2 = y1;
      used_ = bandBegin;
    } else if (count > 0) {
      bandStart_ = bandBegin;
    }
  }

  std::vector<pixman_box32_t> store_;
  std::size_t used_ = 0, bandStart_ = 0;
  std::int32_t left_ = std::numeric_limits<std::int32_t>::max(), right_ = std::numeric_limits<std::int32_t>::min();
};

// Makes region (initialised, empty) hold boxes that already are in pixman's
// own form: bands top to bottom, boxes of a band left to right, apart, and no
// band repeating the one just above it. Validating them again would only
// reproduce them, at the cost of several passes over tens of thousands of
// boxes, so they are handed over as they are: pixman copies them from a
// borrowed block, which is never given to pixman to free, into storage of its
// own allocation.
void AdoptBanded(pixman_region32_t& region, const BandWriter& banded);

}  // namespace imagesaver::bands
