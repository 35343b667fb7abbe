#pragma once
// The transition styles as a table: for each style number its family and
// its geometry at a given progress. The renderer walks the table; the render
// tool and the tests read it too.
#include <cstdint>
#include <initializer_list>

#include "Daskelscreen/TransitionStyles.h"
#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"
#include "graphics/Region.h"

namespace imagesaver {

// The quantities every frame starts from: picture size, reveal extents X and
// Y (the longer side scaled from the progress, the shorter from the longer),
// the blinds' snapping band N and the progress p.
struct Extents {
  int W = 0, H = 0, X = 0, Y = 0, N = 0, p = 0;
};
Extents ComputeExtents(int W, int H, int p, int step);

enum class Family : std::uint8_t {
  Cut,           // 0: at once, or the custom draw
  Squeeze,       // the whole picture compressed into a growing rectangle
  Slide,         // the whole picture moving in from outside
  Wipe,          // uncovered in place
  Unstretch,     // a magnified part shrinking to the whole
  Split,         // two parts
  FourPart,      // four parts
  Fold,          // a mirrored band ahead of a wipe edge
  Smear,         // a wipe with the strip beyond the edge stretched over the rest
  RoundedFront,  // a rounded rectangle sweeping in
  Iris,          // a rounded shape opening or closing on the centre
  Blinds,
  BlindsCrossed,
  Ragged,
  Triangle,
  CrossFade,
  RotateIn,
  Sparkle,
  RandomBlocks,
};
const char* FamilyName(Family f);

// One stretched copy of a copy style: s of the incoming picture onto d of the
// frame, optionally mirrored (the fold band).
struct CopyPart {
  Rect d, s;
  bool mirrorLeftRight = false, mirrorTopBottom = false;
};

// The parts of a copy style in drawing order; the last is the one the frame
// is finished with, the others are drawn (and shown) before it.
struct CopyParts {
  int count = 0;
  CopyPart part[4];
  CopyParts() = default;
  CopyParts(std::initializer_list<CopyPart> parts);
  const CopyPart& Last() const { return part[count - 1]; }
};

enum class StyleKind : std::uint8_t { Cut, Copy, Region, Pixels };

struct TransitionStyle {
  Family family;
  StyleKind kind;
  CopyParts (*copy)(const Extents&) = nullptr;               // copy styles 1..57
  TRegion (*region)(const Extents&) = nullptr;               // region styles 58..117, 123..127
  // Pixel styles 118..122 draw into the frame, which holds the outgoing
  // picture; a style that draws the outgoing picture itself is handed it
  // instead (not null) when nobody sees the frame in between.
  void (*pixels)(TBitmap& frame, const TBitmap* outgoing, const TBitmap& incoming, const Extents&) = nullptr;
  bool drawsOutgoing = false;
};

// The entry of a style 0..kStyleCount-1.
const TransitionStyle& CatalogueEntry(int style);

// The fold band width: half the extent near either end, a tenth of the side
// in between.
int FoldBand(int extent, int side);

}  // namespace imagesaver
