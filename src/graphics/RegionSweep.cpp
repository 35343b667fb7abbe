// Union by sweep: many boxes, or a grid of copies of one shape, written
// straight into the banded form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "graphics/Region.h"
#include "graphics/RegionBands.h"

namespace imagesaver {

using namespace bands;

namespace {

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

// Unites boxes by sweeping them top to bottom into bands of equal spans, the
// form pixman keeps its regions in, so pixman only has to take them over.
// Thousands of overlapping squares unite this way several times faster than
// through pixman's general validation. Gives up (false) when the boxes are so
// tangled that the sweep would cost more than that validation.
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

}  // namespace

namespace bands {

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


}  // namespace bands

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

}  // namespace imagesaver
