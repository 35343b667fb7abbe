// The builders that collect pieces and unite them at the end: any pieces,
// or columns of one width at regular steps with a few other pieces.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "graphics/Region.h"
#include "graphics/RegionBands.h"

namespace imagesaver {

using namespace bands;

namespace {

// Lists of pieces that finished builders left behind, kept for the next ones
// on the same thread: a few, and none larger than four megabytes.
constexpr std::size_t kSpareLists = 4;
constexpr std::size_t kSpareCapacity = (std::size_t{4} << 20) / sizeof(Rect);

std::vector<std::vector<Rect>>& SpareLists() {
  thread_local std::vector<std::vector<Rect>> spare;
  return spare;
}

}  // namespace

RegionBuilder::RegionBuilder() {
  auto& spare = SpareLists();
  if (!spare.empty()) {
    rects_.swap(spare.back());
    spare.pop_back();
  }
}

RegionBuilder::~RegionBuilder() {
  auto& spare = SpareLists();
  if (spare.size() < kSpareLists && rects_.capacity() <= kSpareCapacity) {
    rects_.clear();
    spare.push_back(std::move(rects_));
  }
}

void RegionBuilder::Add(const Rect& r) {
  const Rect n = ClampCoords(r).Normalized();
  if (!n.IsEmpty()) rects_.push_back(n);
}
void RegionBuilder::Add(const TRegion& r) { r.ForEachRect([&](const Rect& x) { rects_.push_back(x); }); }
TRegion RegionBuilder::Build() const { return TRegion::FromRects(rects_); }

namespace {
// Columns beyond this many steps go with the other pieces, so that absurd
// coordinates cannot ask for a huge row of bits.
constexpr int kMaxColumns = 1 << 16;
}  // namespace

ColumnBuilder::ColumnBuilder(int pitch, int width) : pitch_(std::max(pitch, 1)), width_(width) {}

void ColumnBuilder::Add(const Rect& r) {
  const Rect n = ClampCoords(r).Normalized();
  if (n.IsEmpty()) return;
  if (n.left >= 0 && n.left % pitch_ == 0 && n.Width() == width_ && n.left / pitch_ < kMaxColumns)
    columns_.push_back(Column{n.left / pitch_, n.top, n.bottom});
  else
    others_.push_back(n);
}

TRegion ColumnBuilder::Build() const {
  if (columns_.empty()) return TRegion::FromRects(others_);
  // The tops and bottoms of the columns and of the other pieces, in order.
  thread_local std::vector<std::uint32_t> byTop, byBottom, otherByTop, otherByBottom, counts;
  const std::size_t n = columns_.size(), m = others_.size();
  StableOrder(n, [&](std::size_t i) { return columns_[i].top; }, byTop, counts);
  StableOrder(n, [&](std::size_t i) { return columns_[i].bottom; }, byBottom, counts);
  StableOrder(m, [&](std::size_t i) { return others_[i].top; }, otherByTop, counts);
  StableOrder(m, [&](std::size_t i) { return others_[i].bottom; }, otherByBottom, counts);
  int columns = 0;
  for (const Column& c : columns_) columns = std::max(columns, c.k + 1);
  // How many pieces cover each column, and a bit for each covered column.
  thread_local std::vector<std::uint32_t> cover;
  thread_local std::vector<std::uint64_t> bits;
  cover.assign(static_cast<std::size_t>(columns), 0);
  bits.assign(static_cast<std::size_t>(columns + 63) / 64, 0);
  struct Span {
    std::int32_t x1, x2;
  };
  // The other pieces crossing the band, in order of their left ends, with
  // the row each ends on.
  struct Other {
    Span span;
    int bottom;
  };
  thread_local std::vector<Other> active;
  thread_local std::vector<Span> spans, activeSpans;
  thread_local BandWriter banded;
  spans.clear();
  activeSpans.clear();
  active.clear();
  banded.Clear();
  const bool joined = width_ >= pitch_;  // neighbouring columns touch
  const auto x1 = [&](int k) { return static_cast<std::int32_t>(k * pitch_); };
  const auto x2 = [&](int k) { return ClampCoord(k * pitch_ + width_); };
  std::size_t t = 0, b = 0, ot = 0, ob = 0;
  // The next row where a piece starts or ends.
  const auto nextRow = [&] {
    int y = std::numeric_limits<int>::max();
    if (t < n) y = std::min(y, columns_[byTop[t]].top);
    if (b < n) y = std::min(y, columns_[byBottom[b]].bottom);
    if (ot < m) y = std::min(y, others_[otherByTop[ot]].top);
    if (ob < m) y = std::min(y, others_[otherByBottom[ob]].bottom);
    return y;
  };
  while (b < n || ob < m) {
    const int y = nextRow();
    const bool columnsChanged = (b < n && columns_[byBottom[b]].bottom == y) || (t < n && columns_[byTop[t]].top == y);
    for (; b < n && columns_[byBottom[b]].bottom == y; ++b) {
      const int k = columns_[byBottom[b]].k;
      if (--cover[static_cast<std::size_t>(k)] == 0) bits[static_cast<std::size_t>(k) / 64] &= ~(std::uint64_t{1} << (k % 64));
    }
    for (; t < n && columns_[byTop[t]].top == y; ++t) {
      const int k = columns_[byTop[t]].k;
      if (cover[static_cast<std::size_t>(k)]++ == 0) bits[static_cast<std::size_t>(k) / 64] |= std::uint64_t{1} << (k % 64);
    }
    bool othersChanged = false;
    for (; ob < m && others_[otherByBottom[ob]].bottom == y; ++ob) othersChanged = true;
    if (othersChanged)
      active.erase(std::remove_if(active.begin(), active.end(), [&](const Other& o) { return o.bottom <= y; }),
                   active.end());
    for (; ot < m && others_[otherByTop[ot]].top == y; ++ot) {
      const Rect& r = others_[otherByTop[ot]];
      const Other o{Span{r.left, r.right}, r.bottom};
      active.insert(std::upper_bound(active.begin(), active.end(), o,
                                     [](const Other& p, const Other& q) { return p.span.x1 < q.span.x1; }),
                    o);
      othersChanged = true;
    }
    if (othersChanged) {
      activeSpans.clear();
      for (const Other& o : active) activeSpans.push_back(o.span);
    }
    if (b >= n && ob >= m) break;
    const int next = nextRow();
    if (!columnsChanged) {
      banded.AddBand(spans.begin(), spans.end(), activeSpans.begin(), activeSpans.end(), y, next);
      continue;
    }
    // The covered columns, in order: each apart where columns are narrower
    // than their step, else in runs of neighbours.
    spans.clear();
    if (!joined) {
      for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
          const int k = static_cast<int>(w * 64) + std::countr_zero(word);
          spans.push_back(Span{x1(k), x2(k)});
        }
    } else {
      int runStart = -1;
      for (std::size_t w = 0; w < bits.size(); ++w) {
        const std::uint64_t word = bits[w];
        const int base = static_cast<int>(w * 64);
        if (runStart >= 0 && word == ~std::uint64_t{0}) continue;
        int at = 0;
        while (at < 64) {
          if (runStart < 0) {
            const std::uint64_t rest = word >> at;
            if (rest == 0) break;
            at += std::countr_zero(rest);
            runStart = base + at;
          }
          const std::uint64_t gaps = ~word >> at;
          if (gaps == 0) break;  // the run goes on into the next word
          at += std::countr_zero(gaps);
          spans.push_back(Span{x1(runStart), x2(base + at - 1)});
          runStart = -1;
        }
      }
      if (runStart >= 0) spans.push_back(Span{x1(runStart), x2(columns - 1)});
    }
    banded.AddBand(spans.begin(), spans.end(), activeSpans.begin(), activeSpans.end(), y, next);
  }
  TRegion out;
  AdoptBanded(out.r_, banded);
  return out;
}

}  // namespace imagesaver
