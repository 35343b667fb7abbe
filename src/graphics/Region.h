#pragma once
// Regions: sets of pixels built from rectangles, rounded rectangles and
// polygons, combined by union, intersection and exclusive-or. The rectangle
// algebra is pixman's; turning curved and slanted outlines into pixel spans
// is ours and follows the pixels the Windows region functions produce.
//
// The banded form. A region is a list of boxes (x1, y1, x2, y2, the far ends
// outside) cut into bands: a band is a run of rows y1..y2 that every box in
// it shares, and across those rows the region is the same set of spans. So:
//   - bands come top to bottom and do not overlap; between two bands there
//     may be rows the region leaves empty;
//   - the boxes of a band come left to right, apart: one box ends before the
//     next begins, since touching spans are one span;
//   - no band repeats the spans of a band that ends where it starts: such a
//     pair is one band;
//   - no box is empty, and a region with no boxes is the empty region.
// One region has exactly one list in this form, so two regions are equal when
// their lists are, and a row's spans are read straight from its band.
//
// Every builder keeps these rules, by one of two roads: pieces that may
// overlap go to pixman, which validates them into the form (FromBoxes, and
// FromRects when the pieces are too tangled for the sweep); pieces whose
// union can be walked band by band are written in the form directly and
// handed over without validation (the sweep, the grid of copies, the column
// builder), which at tens of thousands of boxes a frame is the difference
// that counts. All coordinates are clamped first (ClampCoords), so that a
// moved coordinate still fits 32 bits, and curved or slanted outlines are
// rasterised only within RasterLimit rows of the origin.
//
// The files: Region.cpp the region and its questions, RegionSweep.cpp the
// unions by sweep, RegionShapes.cpp rounded rectangles and polygons,
// RegionBuilder.cpp the builders, RegionBlit.cpp copying through a region;
// RegionBands.h what the builders share.
#include <pixman.h>

#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

namespace imagesaver {

class TRegion {
 public:
  // Rows outside this band are never rasterised for curved or slanted shapes,
  // so absurd coordinates cost nothing; every frame lies well inside it.
  static constexpr int RasterLimit = 1 << 16;

  TRegion();
  // The pixels of r after its ends are put in order.
  explicit TRegion(const Rect& r);
  ~TRegion();
  TRegion(const TRegion& o);
  TRegion& operator=(const TRegion& o);
  TRegion(TRegion&& o) noexcept;
  TRegion& operator=(TRegion&& o) noexcept;

  // The union of many rectangles (ends put in order), built in one pass.
  static TRegion FromRects(const std::vector<Rect>& rects);
  // A rectangle with quarter-ellipse corners ew wide and eh high, with the
  // pixels of CreateRoundRectRgn: the last column and row of the rectangle
  // are left out and an ellipse larger than what remains is limited to it.
  static TRegion RoundRect(int left, int top, int right, int bottom, int ew, int eh);
  // How many rows at the top (and as many at the bottom) of that shape a very
  // narrow corner ellipse leaves to be finished straight; 0 for most shapes.
  // The platform leaves those rows undefined, so comparisons skip them.
  static int RoundRectTipRows(int left, int top, int right, int bottom, int ew, int eh);
  // A closed polygon filled with the winding rule (CreatePolygonRgn, WINDING).
  static TRegion Polygon(const std::vector<Point>& points);
  static TRegion Triangle(Point a, Point b, Point c) { return Polygon({a, b, c}); }
  // The union of shape moved by (dx, dy) for every dx of columns and dy of
  // rows: a grid of copies, made row by row in the banded form directly.
  static TRegion Tiled(const TRegion& shape, std::vector<int> columns, std::vector<int> rows);

  TRegion& Unite(const TRegion& o);
  TRegion& Intersect(const TRegion& o);
  TRegion& Xor(const TRegion& o);
  TRegion& Offset(int dx, int dy);

  bool IsEmpty() const;
  Rect Bounds() const;
  bool Contains(int x, int y) const;
  int RectCount() const;
  // The boxes of the banded form, top to bottom and left to right.
  template <typename F>
  void ForEachRect(F&& f) const {
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &n);
    for (int i = 0; i < n; ++i) f(Rect(b[i].x1, b[i].y1, b[i].x2, b[i].y2));
  }
  bool operator==(const TRegion& o) const;

  const pixman_region32_t* Raw() const { return &r_; }

 private:
  friend class ColumnBuilder;
  pixman_region32_t r_;
};

// Collects pieces and unites them in one pass at the end: the same pixels as
// uniting them one by one, at a fraction of the cost for thousands of pieces.
class RegionBuilder {
 public:
  // The list of pieces reuses the storage of builders that this thread
  // finished before: a frame's builder grows no fresh list, which at frame
  // sizes would come from the system and go back to it every frame.
  RegionBuilder();
  ~RegionBuilder();
  RegionBuilder(const RegionBuilder&) = delete;
  RegionBuilder& operator=(const RegionBuilder&) = delete;

  void Add(const Rect& r);
  void Add(const TRegion& r);
  bool IsEmpty() const { return rects_.empty(); }
  // The union, or an empty region when nothing was added.
  TRegion Build() const;
  void Clear() { rects_.clear(); }

 private:
  std::vector<Rect> rects_;
};

// Collects pieces like RegionBuilder, for regions where many pieces are
// columns of one width standing at regular steps across (the strips of blinds
// and of ragged and sparkling edges). The union walks down the rows with each
// column as a bit, so a row costs what its runs of columns cost rather than a
// step for every column standing in it; the other pieces, a few to a row, are
// walked as boxes alongside.
class ColumnBuilder {
 public:
  // Columns stand at x = k * pitch for k >= 0 and are width pixels wide.
  ColumnBuilder(int pitch, int width);
  // Any piece; one that is such a column goes with the columns.
  void Add(const Rect& r);
  // The union, or an empty region when nothing was added.
  TRegion Build() const;

 private:
  struct Column {
    int k, top, bottom;
  };
  int pitch_, width_;
  std::vector<Column> columns_;
  std::vector<Rect> others_;
};

// Copies the pixels of src that lie in the region to the same positions of
// dst, clipped to both bitmaps.
void CopyThroughRegion(TBitmap& dst, const TBitmap& src, const TRegion& region);

// The same as drawing outside at (0, 0) and then copying inside through the
// region, in one pass over dst: each pixel is written once, from inside where
// the region covers it and from outside elsewhere.
void ComposeThroughRegion(TBitmap& dst, const TBitmap& outside, const TBitmap& inside, const TRegion& region);

}  // namespace imagesaver
