#pragma once
// The regions of the comb-like, jittered, scattered and random transitions.
// Each builder answers a fresh region for one frame; an empty region means
// it added nothing, and the frame then shows none of the incoming picture.
#include "graphics/Geometry.h"
#include "graphics/Region.h"

namespace imagesaver {

// Strips 5 pixels thick every 10 pixels: horizontal ones grown along x to the
// extent a, vertical ones grown along y to the extent b. Rows modes: 0 none,
// 1 from the right, 2 from the left, 3 alternate strips from both sides,
// 4 first set from the left then the gaps from the right, 5 the reverse.
// Columns modes likewise: 1 from the bottom, 2 from the top, 3 both,
// 4 top then bottom, 5 bottom then top. An extent beyond the side fills the
// first set and grows the second by the excess. A strip within band pixels
// of the full side is drawn full.
TRegion BlindsRegion(int a, int b, int rowsMode, int columnsMode, int band, int W, int H);

// 5-pixel strips with randomly jittered ends. Rows modes: 1 from the right,
// 2 from the left, 3 from the vertical centre line outwards, 4 (or any other
// non-zero value) from both sides to the centre. Columns modes the same with
// bottom, top and the horizontal centre line.
TRegion RaggedRegion(int X, int Y, int rowsMode, int columnsMode, int W, int H);

// A wipe whose edge is preceded by randomly scattered square blocks. Rows
// modes: 1 from the right, 2 (or any other non-zero value) from the left;
// columns modes: 1 from the bottom, 2 from the top.
TRegion SparkleRegion(int X, int Y, int rowsMode, int columnsMode, int W, int H);

// Squares on a grid, each present with probability p/100.
TRegion RandomBlocksRegion(int W, int H, int p);

// One filled triangle (winding rule).
TRegion TriangleRegion(Point p1, Point p2, Point p3);

}  // namespace imagesaver
