#pragma once
// The regions of the comb-like, jittered, scattered and random transitions.
// Each builder answers a fresh region for one frame; an empty region means
// it added nothing, and the frame then shows none of the incoming picture.
#include "graphics/Geometry.h"
#include "graphics/Region.h"

namespace imagesaver {

// How the strips of one direction grow. Rows grow from the far side (the
// right) or the near side (the left); columns from the bottom (far) or the
// top (near).
enum BlindsMode {
  blNone,
  blFromFar,
  blFromNear,
  blAlternating,  // every other strip from each side
  blNearThenFar,  // the first set from the near side, then the gaps from the far side
  blFarThenNear,
};
enum RaggedMode { rgNone, rgFromFar, rgFromNear, rgFromCentre, rgToCentre };
enum SparkleMode { spNone, spFromFar, spFromNear };

// Strips 5 pixels thick every 10 pixels: horizontal ones grown along x to the
// extent a, vertical ones grown along y to the extent b. An extent beyond the
// side fills the first set and grows the second by the excess. A strip within
// band pixels of the full side is drawn full.
TRegion BlindsRegion(int a, int b, BlindsMode rowsMode, BlindsMode columnsMode, int band, int W, int H);

// 5-pixel strips with randomly jittered ends, from one side, from the centre
// line outwards or from both sides to the centre line.
TRegion RaggedRegion(int X, int Y, RaggedMode rowsMode, RaggedMode columnsMode, int W, int H);

// A wipe whose edge is preceded by randomly scattered square blocks.
TRegion SparkleRegion(int X, int Y, SparkleMode rowsMode, SparkleMode columnsMode, int W, int H);

// Squares on a grid, each present with probability p/100.
TRegion RandomBlocksRegion(int W, int H, int p);

// One filled triangle (winding rule).
TRegion TriangleRegion(Point p1, Point p2, Point p3);

}  // namespace imagesaver
