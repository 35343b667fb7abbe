// Curved and slanted outlines turned into pixel spans: the rounded
// rectangle and the winding-rule polygon, with the pixels of the Windows
// region functions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "graphics/Region.h"
#include "graphics/RegionBands.h"

namespace imagesaver {

namespace {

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

// Boxes that may overlap or touch, validated by pixman into its own form.
TRegion FromBoxes(std::vector<pixman_box32_t>& boxes) {
  TRegion made;
  if (boxes.empty()) return made;
  pixman_region32_t* raw = const_cast<pixman_region32_t*>(made.Raw());
  pixman_region32_fini(raw);
  if (!pixman_region32_init_rects(raw, boxes.data(), static_cast<int>(boxes.size())))
    pixman_region32_init(raw);
  return made;
}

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
  return FromBoxes(rows.boxes);
}

}  // namespace imagesaver
