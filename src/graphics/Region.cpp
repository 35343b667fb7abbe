#include "graphics/Region.h"
#include "graphics/CpuFeatures.h"
#include "graphics/SpanCopy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// A 32-byte select is chosen at run time where the processor has it.
#if defined(IMAGESAVER_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace imagesaver {

namespace {

pixman_box32_t Box(const Rect& r) {
  const Rect n = ClampCoords(r).Normalized();
  return pixman_box32_t{n.left, n.top, n.right, n.bottom};
}

// Spans of one pixel row, in order; rows with equal spans are merged into
// one band before the region is made.
struct SpanRows {
  std::vector<pixman_box32_t> boxes;
  std::vector<std::pair<int, int>> lastSpans;
  int bandTop = 0, bandBottom = 0;

  void Row(int y, const std::vector<std::pair<int, int>>& spans) {
    if (y == bandBottom && spans == lastSpans && !boxes.empty()) {
      for (std::size_t i = boxes.size() - spans.size(); i < boxes.size(); ++i) boxes[i].y2 = y + 1;
      bandBottom = y + 1;
      return;
    }
    for (auto [l, r] : spans)
      if (l < r) boxes.push_back(pixman_box32_t{l, y, r, y + 1});
    lastSpans.clear();
    for (auto s : spans)
      if (s.first < s.second) lastSpans.push_back(s);
    bandTop = y;
    bandBottom = y + 1;
  }
};

}  // namespace

namespace {

// The storage of the last large region that went away, kept for the next
// one: a transition builds and drops regions of tens of thousands of boxes
// every frame, and fresh storage that size costs more in page faults than
// filling it. Only pixman allocates and frees the storage.
constexpr long kKeptBoxes = 1024;
thread_local bool spareGone = false;  // the spare of an ending thread is gone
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
SpareStorage* Spare() {
  if (spareGone) return nullptr;
  thread_local SpareStorage spare;
  return &spare;
}
// How many boxes a region's storage holds (0 for pixman's shared empty data).
long Capacity(const pixman_region32_t& r) { return r.data ? r.data->size : 0; }

}  // namespace

TRegion::TRegion() { pixman_region32_init(&r_); }
TRegion::TRegion(const Rect& r) {
  const pixman_box32_t b = Box(r);
  if (b.x1 < b.x2 && b.y1 < b.y2)
    pixman_region32_init_rect(&r_, b.x1, b.y1, static_cast<unsigned>(b.x2 - b.x1),
                              static_cast<unsigned>(b.y2 - b.y1));
  else
    pixman_region32_init(&r_);
}
TRegion::~TRegion() {
  if (Capacity(r_) >= kKeptBoxes)
    if (SpareStorage* spare = Spare(); spare && Capacity(r_) > Capacity(spare->r)) std::swap(r_, spare->r);
  pixman_region32_fini(&r_);
}
TRegion::TRegion(const TRegion& o) {
  pixman_region32_init(&r_);
  pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
}
TRegion& TRegion::operator=(const TRegion& o) {
  if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
TRegion::TRegion(TRegion&& o) noexcept : TRegion() { std::swap(r_, o.r_); }
TRegion& TRegion::operator=(TRegion&& o) noexcept {
  std::swap(r_, o.r_);
  return *this;
}

namespace {

// Unites boxes by sweeping them top to bottom into bands of equal spans, the
// form pixman keeps its regions in, so pixman only has to take them over.
// Thousands of overlapping squares unite this way several times faster than
// through pixman's general validation. Gives up (false) when the boxes are so
// tangled that the sweep would cost more than that validation.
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

// Working space of the sweep, kept from call to call: a frame builds regions
// of thousands of pieces many times a second, and fresh buffers each time
// cost more in page faults than the sweep itself.
struct SweepScratch {
  std::vector<pixman_box32_t> boxes;
  std::vector<std::uint32_t> byLeft, byTop, byBottom, counts;
  // The boxes crossing the current band, in x order, with what the band
  // needs of them at hand rather than behind an index.
  struct Active {
    std::uint32_t index;
    std::int32_t x1, x2, y2;
    bool operator<(const Active& o) const { return index < o.index; }
  };
  std::vector<Active> active, merged, starting;
  std::vector<std::int32_t> ys;
};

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

bool SweepUnion(const std::vector<pixman_box32_t>& input, BandWriter& out) {
  thread_local SweepScratch scratch;
  const std::size_t n = input.size();
  // Boxes in x order, so that any band's boxes in index order are in x order.
  auto& boxes = scratch.boxes;
  auto &byLeft = scratch.byLeft, &byTop = scratch.byTop, &byBottom = scratch.byBottom;
  StableOrder(n, [&](std::size_t i) { return input[i].x1; }, byLeft, scratch.counts);
  boxes.resize(n);
  for (std::size_t i = 0; i < n; ++i) boxes[i] = input[byLeft[i]];
  StableOrder(n, [&](std::size_t i) { return boxes[i].y1; }, byTop, scratch.counts);
  StableOrder(n, [&](std::size_t i) { return boxes[i].y2; }, byBottom, scratch.counts);
  // Every band edge, in order: the tops and bottoms merged.
  auto& ys = scratch.ys;
  ys.clear();
  for (std::size_t t = 0, b = 0; t < n || b < n;) {
    const std::int32_t y = (b >= n || (t < n && boxes[byTop[t]].y1 <= boxes[byBottom[b]].y2)) ? boxes[byTop[t++]].y1
                                                                                             : boxes[byBottom[b++]].y2;
    if (ys.empty() || ys.back() != y) ys.push_back(y);
  }

  const std::size_t budget = 64 * n + (std::size_t{1} << 20);
  std::size_t work = 0, nextTop = 0;
  auto &active = scratch.active, &merged = scratch.merged, &starting = scratch.starting;
  active.clear();
  out.Clear();
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::int32_t y0 = ys[i], y1 = ys[i + 1];
    active.erase(std::remove_if(active.begin(), active.end(), [&](const auto& a) { return a.y2 <= y0; }),
                 active.end());
    // Boxes starting here arrive in index order, that is in x order; merge them in.
    if (nextTop < n && boxes[byTop[nextTop]].y1 == y0) {
      starting.clear();
      for (; nextTop < n && boxes[byTop[nextTop]].y1 == y0; ++nextTop) {
        const pixman_box32_t& b = boxes[byTop[nextTop]];
        starting.push_back({byTop[nextTop], b.x1, b.x2, b.y2});
      }
      merged.resize(active.size() + starting.size());
      std::merge(active.begin(), active.end(), starting.begin(), starting.end(), merged.begin());
      active.swap(merged);
    }
    work += active.size() + 1;
    if (work > budget) return false;
    out.AddBand(active.begin(), active.end(), y0, y1);
  }
  return true;
}

// Makes region (initialised, empty) hold boxes that already are in pixman's
// own form: bands top to bottom, boxes of a band left to right, apart, and no
// band repeating the one just above it. Validating them again would only
// reproduce them, at the cost of several passes over tens of thousands of
// boxes, so they are handed over as they are: pixman copies them from a
// borrowed block, which is never given to pixman to free, into storage of its
// own allocation.
void AdoptBanded(pixman_region32_t& region, const BandWriter& banded) {
  const pixman_box32_t* boxes = banded.Data();
  const std::size_t count = banded.Size();
  if (count == 0) return;
  if (count == 1) {
    const pixman_box32_t& b = boxes[0];
    pixman_region32_reset(&region, const_cast<pixman_box32_t*>(&b));
    return;
  }
  const long n = static_cast<long>(count);
  const pixman_box32_t extents{banded.Left(), boxes[0].y1, banded.Right(), boxes[count - 1].y2};
  if (Capacity(region) < n)
    if (SpareStorage* spare = Spare(); spare && Capacity(spare->r) >= n) std::swap(region, spare->r);
  if (Capacity(region) >= n) {
    // Storage of pixman's own allocation, large enough: fill it in place.
    region.extents = extents;
    region.data->numRects = n;
    std::memcpy(reinterpret_cast<unsigned char*>(region.data) + sizeof(pixman_region32_data_t), boxes,
                count * sizeof(pixman_box32_t));
    return;
  }
  thread_local std::vector<std::max_align_t> block;
  const std::size_t bytes = sizeof(pixman_region32_data_t) + count * sizeof(pixman_box32_t);
  block.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  auto* data = reinterpret_cast<pixman_region32_data_t*>(block.data());
  data->size = n;
  data->numRects = n;
  std::memcpy(reinterpret_cast<unsigned char*>(block.data()) + sizeof(pixman_region32_data_t), boxes,
              count * sizeof(pixman_box32_t));
  pixman_region32_t borrowed;
  borrowed.extents = extents;
  borrowed.data = data;
  pixman_region32_copy(&region, &borrowed);
}

}  // namespace

TRegion TRegion::FromRects(const std::vector<Rect>& rects) {
  thread_local std::vector<pixman_box32_t> boxes;
  boxes.clear();
  boxes.reserve(rects.size());
  for (const Rect& r : rects) {
    const pixman_box32_t b = Box(r);
    if (b.x1 < b.x2 && b.y1 < b.y2) boxes.push_back(b);
  }
  TRegion out;
  if (boxes.empty()) return out;
  thread_local BandWriter banded;
  if (SweepUnion(boxes, banded)) {
    AdoptBanded(out.r_, banded);
    return out;
  }
  pixman_region32_fini(&out.r_);
  // init_rects validates the boxes: overlapping input becomes their union.
  if (!pixman_region32_init_rects(&out.r_, boxes.data(), static_cast<int>(boxes.size())))
    pixman_region32_init(&out.r_);
  return out;
}

TRegion TRegion::Tiled(const TRegion& shape, std::vector<int> columns, std::vector<int> rows) {
  TRegion out;
  if (shape.IsEmpty() || columns.empty() || rows.empty()) return out;
  for (auto* offsets : {&columns, &rows}) {
    for (int& v : *offsets) v = ClampCoord(v);
    std::sort(offsets->begin(), offsets->end());
    offsets->erase(std::unique(offsets->begin(), offsets->end()), offsets->end());
  }
  // Moved coordinates stay within twice the coordinate limit, inside 32 bits.
  const auto moved = [](std::int32_t v, int by) { return ClampCoord(v + by); };
  int n = 0;
  const pixman_box32_t* box = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&shape.r_), &n);
  struct Band {
    std::int32_t y1, y2;
    int first, last;
  };
  thread_local std::vector<Band> bands;
  bands.clear();
  for (int k = 0; k < n; ++k)
    if (bands.empty() || bands.back().y1 != box[k].y1) bands.push_back(Band{box[k].y1, box[k].y2, k, k + 1});
    else bands.back().last = k + 1;
  // Every row where some copy's band starts or ends.
  thread_local std::vector<std::int32_t> edges;
  edges.clear();
  for (int dy : rows)
    for (const Band& b : bands) {
      edges.push_back(moved(b.y1, dy));
      edges.push_back(moved(b.y2, dy));
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // Between two edges each row of copies shows one band of the shape or
  // none. Its spans moved along the columns come in order of their left ends
  // when the band is a single span; the rows of copies are merged in turn.
  struct Span {
    std::int32_t x1, x2;
    bool operator<(const Span& o) const { return x1 < o.x1 || (x1 == o.x1 && x2 < o.x2); }
  };
  thread_local std::vector<Span> spans, row, merged;
  thread_local std::vector<std::size_t> cursor;
  thread_local BandWriter banded;
  cursor.assign(rows.size(), 0);
  banded.Clear();
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const std::int32_t y0 = edges[e], y1 = edges[e + 1];
    spans.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::size_t& c = cursor[i];
      while (c < bands.size() && moved(bands[c].y2, rows[i]) <= y0) ++c;
      if (c == bands.size() || moved(bands[c].y1, rows[i]) > y0) continue;
      row.clear();
      for (int dx : columns)
        for (int k = bands[c].first; k < bands[c].last; ++k)
          if (const Span m{moved(box[k].x1, dx), moved(box[k].x2, dx)}; m.x1 < m.x2) row.push_back(m);
      if (bands[c].last - bands[c].first > 1) std::sort(row.begin(), row.end());
      merged.clear();
      std::merge(spans.begin(), spans.end(), row.begin(), row.end(), std::back_inserter(merged));
      spans.swap(merged);
    }
    banded.AddBand(spans.begin(), spans.end(), y0, y1);
  }
  AdoptBanded(out.r_, banded);
  return out;
}

namespace {

// Corner ellipses up to this size are walked exactly; larger ones (far beyond
// any frame) are computed per visible row from the ellipse equation.
constexpr std::int64_t ExactEllipseLimit = std::int64_t{1} << 17;

// How far each row of the top half of an ellipse filling a box of ew x eh
// pixels starts in from the box's left edge. The walk steps through the
// outline one pixel at a time from the middle row upwards, moving up when the
// error allows and inwards when it allows, as the Windows rounded regions do;
// rows a very narrow ellipse never reaches are finished straight up.
std::vector<int> EllipseInsets(std::int64_t ew, std::int64_t eh, int* tipRows = nullptr) {
  const std::int64_t a = ew - 1, b = eh - 1, odd = b & 1;
  std::vector<int> insets(static_cast<std::size_t>((eh + 1) / 2), -1);
  std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  std::int64_t err = dx + dy + odd * a * a;
  std::int64_t x0 = 0, x1 = a, y1 = (b + 1) / 2 - odd;
  const std::int64_t stepY = 8 * a * a, stepX = 8 * b * b;
  const auto n = static_cast<std::int64_t>(insets.size());
  do {
    if (y1 >= 0 && y1 < n && insets[y1] < 0) insets[y1] = static_cast<int>(x0);
    const std::int64_t e2 = 2 * err;
    if (e2 <= dy) {
      --y1;
      dy += stepY;
      err += dy;
    }
    if (e2 >= dx) {
      ++x0;
      --x1;
      dx += stepX;
      err += dx;
    }
  } while (x0 <= x1);
  int unreached = 0;
  for (; y1 >= 0; --y1)
    if (y1 < n && insets[y1] < 0) {
      insets[y1] = static_cast<int>(std::max<std::int64_t>(x0 - 1, 0));
      ++unreached;
    }
  if (tipRows) *tipRows = unreached;
  return insets;
}

// The same for ellipses too large to walk: where the outline crosses the
// middle of row k.
int EllipseInsetAt(std::int64_t ew, std::int64_t eh, std::int64_t k) {
  const double a = ew / 2.0, b = eh / 2.0, dy = b - (k + 0.5);
  const double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
  return static_cast<int>(std::llround(a - dx));
}

TRegion FromBoxes(std::vector<pixman_box32_t>& boxes);

}  // namespace

int TRegion::RoundRectTipRows(int left, int top, int right, int bottom, int ew, int eh) {
  const Rect r = ClampCoords(Rect(left, top, right, bottom)).Normalized();
  const std::int64_t w = std::int64_t{r.Width()} - 1, h = std::int64_t{r.Height()} - 1;
  if (w <= 0 || h <= 0) return 0;
  const std::int64_t a = std::min<std::int64_t>(std::llabs(ew), w);
  const std::int64_t b = std::min<std::int64_t>(std::llabs(eh), h);
  if (a <= 0 || b <= 0 || a > ExactEllipseLimit || b > ExactEllipseLimit) return 0;
  int tip = 0;
  EllipseInsets(a, b, &tip);
  return tip;
}

TRegion TRegion::RoundRect(int left, int top, int right, int bottom, int ew, int eh) {
  // The region leaves out the rectangle's last column and row, as the
  // platform's does, and the ellipse is limited to what remains.
  const Rect r = ClampCoords(Rect(left, top, right, bottom)).Normalized();
  const std::int64_t w = std::int64_t{r.Width()} - 1, h = std::int64_t{r.Height()} - 1;
  if (w <= 0 || h <= 0) return TRegion();
  const std::int64_t a = std::min<std::int64_t>(std::llabs(ew), w);
  const std::int64_t b = std::min<std::int64_t>(std::llabs(eh), h);
  const std::int64_t cornerRows = (b + 1) / 2;
  const bool exact = a <= ExactEllipseLimit && b <= ExactEllipseLimit;
  std::vector<int> insets;
  if (exact && a > 0 && b > 0) insets = EllipseInsets(a, b);
  auto insetOf = [&](std::int64_t k) -> int {
    if (k >= cornerRows || a <= 0 || b <= 0) return 0;
    return exact ? insets[static_cast<std::size_t>(k)] : EllipseInsetAt(a, b, k);
  };
  const std::int64_t x0 = r.left, x1 = r.left + w;
  const std::int64_t yFrom = std::max<std::int64_t>(r.top, -RasterLimit);
  const std::int64_t yTo = std::min<std::int64_t>(r.top + h, RasterLimit);
  std::vector<pixman_box32_t> boxes;
  auto emit = [&](std::int64_t y, std::int64_t yEnd, int inset) {
    if (x0 + inset >= x1 - inset) return;
    if (!boxes.empty() && boxes.back().y2 == y && boxes.back().x1 == x0 + inset &&
        boxes.back().x2 == x1 - inset) {
      boxes.back().y2 = static_cast<std::int32_t>(yEnd);
      return;
    }
    boxes.push_back(pixman_box32_t{static_cast<std::int32_t>(x0 + inset), static_cast<std::int32_t>(y),
                                   static_cast<std::int32_t>(x1 - inset), static_cast<std::int32_t>(yEnd)});
  };
  for (std::int64_t y = yFrom; y < yTo;) {
    const std::int64_t j = y - r.top, k = std::min(j, h - 1 - j);
    if (k >= cornerRows) {
      // The straight middle, in one band.
      const std::int64_t end = std::min(yTo, r.top + h - cornerRows);
      emit(y, end, 0);
      y = end;
      continue;
    }
    emit(y, y + 1, insetOf(k));
    ++y;
  }
  return FromBoxes(boxes);
}

namespace {

TRegion FromBoxes(std::vector<pixman_box32_t>& boxes) {
  TRegion out;
  if (boxes.empty()) return out;
  TRegion made;
  pixman_region32_t* raw = const_cast<pixman_region32_t*>(made.Raw());
  pixman_region32_fini(raw);
  if (!pixman_region32_init_rects(raw, boxes.data(), static_cast<int>(boxes.size())))
    pixman_region32_init(raw);
  return made;
}

}  // namespace

TRegion TRegion::Polygon(const std::vector<Point>& points) {
  TRegion out;
  if (points.size() < 3) return out;
  struct Edge {
    std::int64_t x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  std::int64_t ymin = std::numeric_limits<std::int64_t>::max(), ymax = std::numeric_limits<std::int64_t>::min();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = points[i], q = points[(i + 1) % points.size()];
    const std::int64_t px = ClampCoord(p.x), py = ClampCoord(p.y), qx = ClampCoord(q.x),
                       qy = ClampCoord(q.y);
    if (py == qy) continue;
    if (py < qy)
      edges.push_back({px, py, qx, qy, 1});
    else
      edges.push_back({qx, qy, px, py, -1});
    ymin = std::min({ymin, py, qy});
    ymax = std::max({ymax, py, qy});
  }
  if (edges.empty()) return out;
  SpanRows rows;
  std::vector<std::pair<std::int64_t, int>> xs;
  std::vector<std::pair<int, int>> spans;
  const std::int64_t yFrom = std::max<std::int64_t>(ymin, -RasterLimit);
  const std::int64_t yTo = std::min<std::int64_t>(ymax, RasterLimit);
  for (std::int64_t y = yFrom; y < yTo; ++y) {
    xs.clear();
    for (const Edge& e : edges) {
      if (y < e.y0 || y >= e.y1) continue;
      // x where the edge crosses the row's top line, rounded up: a pixel is
      // inside when its top-left corner is.
      const std::int64_t num = (e.x1 - e.x0) * (y - e.y0);
      const std::int64_t den = e.y1 - e.y0;
      std::int64_t q = num / den;
      if (num % den != 0 && num > 0) ++q;
      xs.push_back({e.x0 + q, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    spans.clear();
    int winding = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].second;
      if (winding != 0 && xs[i].first < xs[i + 1].first) {
        const int l = static_cast<int>(xs[i].first), r = static_cast<int>(xs[i + 1].first);
        if (!spans.empty() && spans.back().second == l)
          spans.back().second = r;
        else
          spans.push_back({l, r});
      }
    }
    rows.Row(static_cast<int>(y), spans);
  }
  if (rows.boxes.empty()) return out;
  pixman_region32_fini(&out.r_);
  if (!pixman_region32_init_rects(&out.r_, rows.boxes.data(), static_cast<int>(rows.boxes.size())))
    pixman_region32_init(&out.r_);
  return out;
}

TRegion& TRegion::Unite(const TRegion& o) {
  pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
TRegion& TRegion::Intersect(const TRegion& o) {
  pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
  return *this;
}
TRegion& TRegion::Xor(const TRegion& o) {
  TRegion a(*this), b(o);
  pixman_region32_subtract(&a.r_, &a.r_, const_cast<pixman_region32_t*>(&o.r_));
  pixman_region32_subtract(&b.r_, &b.r_, &r_);
  pixman_region32_union(&r_, &a.r_, &b.r_);
  return *this;
}
TRegion& TRegion::Offset(int dx, int dy) {
  pixman_region32_translate(&r_, dx, dy);
  return *this;
}

bool TRegion::IsEmpty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }
Rect TRegion::Bounds() const {
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
  if (IsEmpty()) return Rect();
  return Rect(b->x1, b->y1, b->x2, b->y2);
}
bool TRegion::Contains(int x, int y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}
int TRegion::RectCount() const { return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)); }
std::vector<Rect> TRegion::Rects() const {
  std::vector<Rect> out;
  ForEachRect([&](const Rect& r) { out.push_back(r); });
  return out;
}
bool TRegion::operator==(const TRegion& o) const {
  // pixman compares extents too, and an emptied region keeps stale ones.
  if (IsEmpty() || o.IsEmpty()) return IsEmpty() == o.IsEmpty();
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&r_),
                               const_cast<pixman_region32_t*>(&o.r_));
}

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

void CopyThroughRegion(TBitmap& dst, const TBitmap& src, const TRegion& region) {
  const Rect limit = dst.Bounds().Intersect(src.Bounds());
  if (limit.IsEmpty()) return;
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(region.Raw()), &count);
  // Band by band, and inside a band row by row across all its boxes, so the
  // copy walks both bitmaps in memory order.
  for (int first = 0; first < count;) {
    int last = first + 1;
    while (last < count && boxes[last].y1 == boxes[first].y1) ++last;
    const int top = std::max(boxes[first].y1, limit.top), bottom = std::min(boxes[first].y2, limit.bottom);
    for (int y = top; y < bottom; ++y) {
      std::uint8_t* d = dst.Row(y);
      const std::uint8_t* s = src.Row(y);
      for (int k = first; k < last; ++k) {
        const int l = std::max(boxes[k].x1, limit.left), r = std::min(boxes[k].x2, limit.right);
        if (l < r)
          CopySpan(d + static_cast<std::size_t>(l) * 3, s + static_cast<std::size_t>(l) * 3,
                   static_cast<std::size_t>(r - l) * 3);
      }
    }
    first = last;
  }
}

namespace {

// Sets n bytes at d to 0xFF. The short runs of a mask (a strip five pixels
// wide is fifteen bytes) go as overlapping fixed-size stores, not a call.
void FillOnes(std::uint8_t* d, std::size_t n) {
  constexpr std::uint64_t ones = ~std::uint64_t{0};
  if (n >= 8 && n <= 32) {
    std::memcpy(d, &ones, 8);
    if (n > 16) {
      std::memcpy(d + 8, &ones, 8);
      std::memcpy(d + n - 16, &ones, 8);
    }
    std::memcpy(d + n - 8, &ones, 8);
  } else {
    std::memset(d, 0xFF, n);
  }
}

#if defined(IMAGESAVER_AVX2_PATHS)
__attribute__((target("avx2"))) void SelectBytesWide(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b,
                                                    const std::uint8_t* mask, std::size_t n) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(vb, va, m));
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((a[i] & mask[i]) | (b[i] & ~mask[i]));
}
#endif

// d[i] = mask[i] ? a[i] : b[i] for n bytes, where every mask byte is 0 or 0xFF.
void SelectBytes(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* mask,
                 std::size_t n) {
#if defined(IMAGESAVER_AVX2_PATHS)
  if (HasAvx2()) return SelectBytesWide(d, a, b, mask, n);
#endif
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(m, va), _mm_andnot_si128(m, vb)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m, va, vb;
    std::memcpy(&m, mask + i, 8);
    std::memcpy(&va, a + i, 8);
    std::memcpy(&vb, b + i, 8);
    const std::uint64_t v = (va & m) | (vb & ~m);
    std::memcpy(d + i, &v, 8);
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((a[i] & mask[i]) | (b[i] & ~mask[i]));
}

}  // namespace

void ComposeThroughRegion(TBitmap& dst, const TBitmap& outside, const TBitmap& inside, const TRegion& region) {
  constexpr int kSpansPerRow = 24;
  const int W = dst.Width(), H = dst.Height();
  if (outside.Width() != W || outside.Height() != H || inside.Width() != W || inside.Height() != H ||
      &dst == &outside || &dst == &inside) {
    Draw(dst, 0, 0, outside);
    CopyThroughRegion(dst, inside, region);
    return;
  }
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(region.Raw()), &count);
  const auto copy = [](std::uint8_t* d, const std::uint8_t* s, int from, int to) {
    if (from < to)
      CopySpan(d + static_cast<std::size_t>(from) * 3, s + static_cast<std::size_t>(from) * 3,
               static_cast<std::size_t>(to - from) * 3);
  };
  const std::size_t rowBytes = static_cast<std::size_t>(W) * 3;
  int y = 0;  // rows above y are done
  for (int first = 0; first < count && y < H;) {
    int last = first + 1;
    while (last < count && boxes[last].y1 == boxes[first].y1) ++last;
    const int top = std::clamp(boxes[first].y1, y, H), bottom = std::min(boxes[first].y2, H);
    for (; y < top; ++y) std::memcpy(dst.Row(y), outside.Row(y), rowBytes);
    if (last - first > kSpansPerRow && bottom > y) {
      // A band of many narrow boxes (blinds, sparkles) goes as a byte mask,
      // made once for the band and applied to whole rows.
      thread_local std::vector<std::uint8_t> mask;
      mask.assign(rowBytes, 0);
      for (int k = first; k < last; ++k) {
        const int l = std::clamp(boxes[k].x1, 0, W), r = std::clamp(boxes[k].x2, l, W);
        FillOnes(mask.data() + static_cast<std::size_t>(l) * 3, static_cast<std::size_t>(r - l) * 3);
      }
      for (; y < bottom; ++y) SelectBytes(dst.Row(y), inside.Row(y), outside.Row(y), mask.data(), rowBytes);
    }
    for (; y < bottom; ++y) {
      std::uint8_t* d = dst.Row(y);
      const std::uint8_t* out = outside.Row(y);
      const std::uint8_t* in = inside.Row(y);
      int x = 0;  // pixels left of x are done
      for (int k = first; k < last; ++k) {
        const int l = std::clamp(boxes[k].x1, x, W), r = std::clamp(boxes[k].x2, l, W);
        copy(d, out, x, l);
        copy(d, in, l, r);
        x = r;
      }
      copy(d, out, x, W);
    }
    first = last;
  }
  for (; y < H; ++y) std::memcpy(dst.Row(y), outside.Row(y), rowBytes);
}

}  // namespace imagesaver
