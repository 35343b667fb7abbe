/*
 * Turns a style number and a progress into the part of the incoming picture that a frame shows.
 * ComputeExtents first reduces picture size, progress and step to one Extents; CatalogueEntry then
 * hands out the style's table entry, and the caller runs the function pointer, if any, that
 * belongs to the entry's kind. Copy entries answer with rectangles to stretch, region entries with
 * a region, and pixel entries write the frame themselves. A style's number is its position in the
 * table, so an entry put in or taken out renumbers all that follow, and a table one entry short
 * would still compile, its last style reading as a cut.
 */
#include "Daskelscreen/TransitionCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Daskelscreen/PixelEffects.h"
#include "Daskelscreen/RegionBuilders.h"

namespace imagesaver {

// Scales the longer side from the progress and the shorter side from that result, so X and Y keep
// the picture's proportions and reach W and H together at 100. A 1920 x 1080 picture at p = 25
// gets X = 480 and from it Y = 270. Negative sizes count as 0 and p is held to 0..100, so W - X
// and H - Y, which many table entries use, can't fall below 0.
Extents ComputeExtents(int W, int H, int p, int step) {
  Extents e;
  e.W = std::max(W, 0);
  e.H = std::max(H, 0);
  e.p = std::clamp(p, 0, 100);
  if (e.W >= e.H) {
    e.X = MulDiv(e.W, e.p, 100);
    // With W >= H, a width of 0 means that H is 0 too; the test keeps an empty picture from
    // dividing by zero.
    e.Y = e.W > 0 ? MulDiv(e.X, e.H, e.W) : 0;
  } else {
    e.Y = MulDiv(e.H, e.p, 100);
    // Here H is greater than W and W is at least 0, so the divisor needs no test.
    e.X = MulDiv(e.Y, e.W, e.H);
  }
  // The band is taken from the longer side whichever way the blinds run: 1920 with step 4 gives
  // 1920 * 4 / 90, about 85.
  e.N = MulDiv(e.W >= e.H ? e.W : e.H, std::clamp(step, 1, 100), 90);
  return e;
}

// The fold styles fill the band from the strip just beyond it, so the edge plus twice the band
// must stay inside the picture. With a side of 1000 the band is 50 at extent 100, 100 from extent
// 200 to 800, and 50 again at 900, where the source strip ends at exactly 1000. The widths meet at
// the fifths without a jump, and the band is 0 at extent 0 and at the full side, so no fold is
// left over at either end.
int FoldBand(int extent, int side) {
  if (extent < side / 5) return half(extent);
  if (side - extent < side / 5) return half(side - extent);
  return side / 10;
}

// Parts past the fourth are dropped silently, as the array holds four. Last() indexes count - 1,
// so an entry has to list at least one part.
CopyParts::CopyParts(std::initializer_list<CopyPart> parts) {
  for (const CopyPart& c : parts)
    if (count < 4) part[count++] = c;
}

// The names are string literals: the pointer stays valid and is not to be freed. Leaving out a
// default case lets compilers warn when a new Family has no name here.
const char* FamilyName(Family f) {
  switch (f) {
    case Family::Cut: return "cut";
    case Family::Squeeze: return "squeeze";
    case Family::Slide: return "slide";
    case Family::Wipe: return "wipe";
    case Family::Unstretch: return "unstretch";
    case Family::Split: return "split";
    case Family::FourPart: return "four-part";
    case Family::Fold: return "fold";
    case Family::Smear: return "smear";
    case Family::RoundedFront: return "rounded-front";
    case Family::Iris: return "iris";
    case Family::Blinds: return "blinds";
    case Family::BlindsCrossed: return "blinds-crossed";
    case Family::Ragged: return "ragged";
    case Family::Triangle: return "triangle";
    case Family::CrossFade: return "cross-fade";
    case Family::RotateIn: return "rotate-in";
    case Family::Sparkle: return "sparkle";
    case Family::RandomBlocks: return "random-blocks";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

namespace {

// v * num / den with a 64-bit product, truncated toward zero; for the few
// geometry terms whose product could leave 32 bits on absurdly wide pictures.
int Scaled(int v, int num, int den) {
  // The quotient is limited while it is still 64 bits wide, before the cast could cut it; den must
  // not be 0. The iris styles size their corner ellipses this way: X = 480 gives 480 * 9 / 5 = 864
  // on a box 960 wide.
  return static_cast<int>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(v) * num / den, -CoordLimit, CoordLimit));
}

// Styles 114 to 116 need this because no single triangle of theirs fills the picture: at p = 100
// the two of style 114 are the halves on either side of the diagonal. The pieces go into one
// builder, and the region is built once at the end.
TRegion Union(std::initializer_list<TRegion> pieces) {
  RegionBuilder b;
  for (const TRegion& r : pieces) b.Add(r);
  return b.Build();
}

TRegion WholeMinus(int W, int H, const TRegion& shape) {
  TRegion r(Rect(0, 0, W, H));
  // Xor equals a subtraction only where the shape lies inside the picture. Style 85's shape starts
  // out larger than the picture, and what sticks out stays in the result, so the result is the
  // remainder only within 0..W and 0..H.
  r.Xor(shape);
  return r;
}

// Takes its first region by value because Intersect changes it in place. When the two are equal,
// that copy already is the intersection.
TRegion Both(TRegion a, const TRegion& b) {
  // Halfway through, the crossed blinds' two grids are the same tens of
  // thousands of boxes; comparing them is far cheaper than intersecting them.
  if (!(a == b)) a.Intersect(b);
  return a;
}

// A 10 x 10 grid of right triangles growing from the top-left corner of each cell.
TRegion TriangleGrid(const Extents& e) {
  // A cell is a tenth of the width, and the leg grows to a fifth, twice the cell: only then does
  // the slanted side pass through the cell's far corner and leave nothing uncovered. At W = 1920 a
  // cell is 192 wide; the leg is 192 at p = 50, which covers half the cell, and 384 at p = 100.
  const int leg = e.X / 5;
  const int E = e.W > 0 ? MulDiv(leg, e.H, e.W) : 0;
  // All hundred triangles are the same shape moved by whole pixels, so one
  // is rasterised and the grid is made of its copies.
  std::vector<int> columns, rows;
  // Each offset is computed from the full side rather than by adding up a truncated cell size, so
  // the rounding doesn't accumulate: at W = 1024 the last column starts at 921, not at 9 * 102 =
  // 918.
  for (int i = 0; i < 10; ++i) {
    rows.push_back(Scaled(i, e.H, 10));
    columns.push_back(Scaled(i, e.W, 10));
  }
  return TRegion::Tiled(TriangleRegion({0, 0}, {leg, 0}, {0, E}), std::move(columns), std::move(rows));
}

// Without an outgoing picture, the frame itself is the other source of the blend and must already
// hold that picture. With one, the blend reads both pictures and the frame's former content is not
// needed for it.
void Fade(TBitmap& frame, const TBitmap* outgoing, const TBitmap& incoming, const Extents& e) {
  if (outgoing) CrossFade(frame, *outgoing, incoming, e.p);
  else CrossFade(frame, incoming, e.p);
}

// The pivot corner is a template argument because the table stores plain function pointers, which
// can carry no data. The pivot lies just outside the picture, at -1 or at W and H, so <0, 1> turns
// about the bottom-left corner. In the table the instantiation stands in parentheses, or the
// preprocessor would split it at its comma.
template <int PivotRight, int PivotBottom>
void Rotate(TBitmap& frame, const TBitmap* outgoing, const TBitmap& incoming, const Extents& e) {
  RotateIn(frame, outgoing, incoming, PivotRight ? e.W : -1, PivotBottom ? e.H : -1, RotateInAngle(e.p));
}

// The notation of the table. Inside an entry W, H, X, Y, N and p are the
// frame's quantities, bx and by the fold bands across and down.
#define EXTENTS                                                                     \
  [[maybe_unused]] const int W = e.W, H = e.H, X = e.X, Y = e.Y, N = e.N, p = e.p; \
  [[maybe_unused]] const int bx = FoldBand(X, W), by = FoldBand(Y, H)
// The arguments become the body of a lambda without captures, which converts to the function
// pointer in the entry. They are therefore evaluated anew at each call with that frame's Extents,
// not when the table is set up.
#define COPY(fam, ...)                                                                      \
  TransitionStyle {                                                                         \
    Family::fam, StyleKind::Copy, [](const Extents& e) -> CopyParts { EXTENTS; return {__VA_ARGS__}; } \
  }
// The entry must be a single expression giving a TRegion. The null fills the copy slot, as the
// initialisers go by position. The parameter e stays visible beside the short names, which style
// 117 uses.
#define REGION(fam, ...)                                                                   \
  TransitionStyle {                                                                        \
    Family::fam, StyleKind::Region, nullptr, [](const Extents& e) -> TRegion { EXTENTS; return __VA_ARGS__; } \
  }
// A pixel style that can draw the outgoing picture itself.
#define BLEND(fam, fn) TransitionStyle{Family::fam, StyleKind::Pixels, nullptr, nullptr, fn, true}
// Copy parts: D = S; D with S whole; D and S; a band mirrored across or down.
#define SAME(l, t, r, b) CopyPart{Rect(l, t, r, b), Rect(l, t, r, b)}
// Squeeze and slide differ only in the size of this rectangle. At W = 1920 and X = 480, style 1
// presses the picture into columns 1440 to 1920, while style 3 gives it 1440 to 3360, its full
// width, so only its first 480 columns fall inside the frame.
#define DEST(l, t, r, b) CopyPart{Rect(l, t, r, b), Rect(0, 0, W, H)}
// The unstretch styles pair a small source with a destination larger than the frame: at W = 1920
// and X = 480, style 7 spreads 480 columns over 3360, a sevenfold magnification that falls to one
// at X = W.
#define DS(d, s) CopyPart{d, s}
// At W = 1920 and X = 480 the band of style 14 is 192 wide: columns 480 to 672 show picture
// columns 672 to 864 reversed. The fold entries list the band first because the last part is the
// one the frame is finished with.
#define MIRROR_LR(d, s) CopyPart{d, s, true, false}
#define MIRROR_TB(d, s) CopyPart{d, s, false, true}
#define R(l, t, r, b) Rect(l, t, r, b)
// Region pieces.
#define RR(l, t, r, b, ew, eh) TRegion::RoundRect(l, t, r, b, ew, eh)
// Styles 110 to 113 pass doubled extents because legs as long as the sides cover only half the
// picture. At p = 100 the legs are 2 * W and 2 * H, and the slanted side just reaches the opposite
// corner.
#define T(x1, y1, x2, y2, x3, y3) TriangleRegion({x1, y1}, {x2, y2}, {x3, y3})
// An axis that is not in play gets extent 0 and blNone. Entries with blAlternating on either axis
// pass X and Y as they are, the others doubled; the band is 0 where blAlternating is the only
// pattern.
#define BLINDS(a, b, rows, columns, band) BlindsRegion(a, b, rows, columns, band, W, H)
// The extents are passed undoubled here, with 0 and rgNone for an axis that is not in play.
#define RAGGED(x, y, rows, columns) RaggedRegion(x, y, rows, columns, W, H)
// Unlike the blinds and ragged entries, these hand over both X and Y even though one axis is
// spNone.
#define SPARKLE(rows, columns) SparkleRegion(X, Y, rows, columns, W, H)

// clang-format off
const TransitionStyle kCatalogue[kStyleCount] = {
/*   0 */ TransitionStyle{Family::Cut, StyleKind::Cut},
/*   1 */ COPY(Squeeze,   DEST(W - X, 0, W, H)),
/*   2 */ COPY(Squeeze,   DEST(0, 0, X, H)),
/*   3 */ COPY(Slide,     DEST(W - X, 0, 2 * W - X, H)),
/*   4 */ COPY(Slide,     DEST(X - W, 0, X, H)),
/*   5 */ COPY(Wipe,      SAME(0, 0, X, H)),
/*   6 */ COPY(Wipe,      SAME(W - X, 0, W, H)),
/*   7 */ COPY(Unstretch, DS(R(0, 0, 2 * W - X, H), R(0, 0, X, H))),
/*   8 */ COPY(Unstretch, DS(R(X - W, 0, W, H), R(W - X, 0, W, H))),
/*   9 */ COPY(Unstretch, DS(R(X - W, 0, 2 * W - X, H), R(half(W - X), 0, half(W + X), H))),
/*  10 */ COPY(Squeeze,   DEST(half(W - X), 0, half(W + X), H)),
/*  11 */ COPY(Wipe,      SAME(half(W - X), 0, half(W + X), H)),
/*  12 */ COPY(Split,     SAME(0, 0, half(X) + 1, H),
                          SAME(W - half(X) - 1, 0, W, H)),
/*  13 */ COPY(Split,     DS(R(0, 0, half(X) + 1, H), R(0, 0, half(W) + 1, H)),
                          DS(R(W - half(X) - 1, 0, W, H), R(half(W), 0, W, H))),
/*  14 */ COPY(Fold,      MIRROR_LR(R(X, 0, X + bx, H), R(X + bx, 0, X + 2 * bx, H)),
                          SAME(0, 0, X, H)),
/*  15 */ COPY(Fold,      MIRROR_LR(R(W - X - bx, 0, W - X, H), R(W - X - 2 * bx, 0, W - X - bx, H)),
                          SAME(W - X, 0, W, H)),
/*  16 */ COPY(Smear,     SAME(0, 0, X, H),
                          DS(R(X, 0, W, H), R(X, 0, X + W / 20, H))),
/*  17 */ COPY(Smear,     SAME(W - X, 0, W, H),
                          DS(R(0, 0, W - X, H), R(W - X - W / 20, 0, W - X, H))),
/*  18 */ COPY(Squeeze,   DEST(0, H - Y, W, H)),
/*  19 */ COPY(Squeeze,   DEST(0, 0, W, Y)),
/*  20 */ COPY(Slide,     DEST(0, H - Y, W, 2 * H - Y)),
/*  21 */ COPY(Slide,     DEST(0, Y - H, W, Y)),
/*  22 */ COPY(Wipe,      SAME(0, 0, W, Y)),
/*  23 */ COPY(Wipe,      SAME(0, H - Y, W, H)),
/*  24 */ COPY(Unstretch, DS(R(0, 0, W, 2 * H - Y), R(0, 0, W, Y))),
/*  25 */ COPY(Unstretch, DS(R(0, Y - H, W, H), R(0, H - Y, W, H))),
/*  26 */ COPY(Unstretch, DS(R(0, Y - H, W, 2 * H - Y), R(0, half(H - Y), W, half(H + Y)))),
/*  27 */ COPY(Squeeze,   DEST(0, half(H - Y), W, half(H + Y))),
/*  28 */ COPY(Wipe,      SAME(0, half(H - Y), W, half(H + Y))),
/*  29 */ COPY(Split,     SAME(0, 0, W, half(Y) + 1),
                          SAME(0, H - half(Y) - 1, W, H)),
/*  30 */ COPY(Split,     DS(R(0, 0, W, half(Y) + 1), R(0, 0, W, half(H) + 1)),
                          DS(R(0, H - half(Y) - 1, W, H), R(0, half(H), W, H))),
/*  31 */ COPY(Fold,      MIRROR_TB(R(0, Y, W, Y + by), R(0, Y + by, W, Y + 2 * by)),
                          SAME(0, 0, W, Y)),
/*  32 */ COPY(Fold,      MIRROR_TB(R(0, H - Y - by, W, H - Y), R(0, H - Y - 2 * by, W, H - Y - by)),
                          SAME(0, H - Y, W, H)),
/*  33 */ COPY(Smear,     SAME(0, 0, W, Y),
                          DS(R(0, Y, W, H), R(0, Y, W, Y + H / 20))),
/*  34 */ COPY(Smear,     SAME(0, H - Y, W, H),
                          DS(R(0, 0, W, H - Y), R(0, H - Y - H / 20, W, H - Y))),
/*  35 */ COPY(Squeeze,   DEST(W - X, H - Y, W, H)),
/*  36 */ COPY(Squeeze,   DEST(W - X, 0, W, Y)),
/*  37 */ COPY(Squeeze,   DEST(0, 0, X, Y)),
/*  38 */ COPY(Squeeze,   DEST(0, H - Y, X, H)),
/*  39 */ COPY(Slide,     DEST(W - X, H - Y, 2 * W - X, 2 * H - Y)),
/*  40 */ COPY(Slide,     DEST(W - X, Y - H, 2 * W - X, Y)),
/*  41 */ COPY(Slide,     DEST(X - W, Y - H, X, Y)),
/*  42 */ COPY(Slide,     DEST(X - W, H - Y, X, 2 * H - Y)),
/*  43 */ COPY(Wipe,      SAME(0, 0, X, Y)),
/*  44 */ COPY(Wipe,      SAME(0, H - Y, X, H)),
/*  45 */ COPY(Wipe,      SAME(W - X, H - Y, W, H)),
/*  46 */ COPY(Wipe,      SAME(W - X, 0, W, Y)),
/*  47 */ COPY(Unstretch, DS(R(0, 0, 2 * W - X, 2 * H - Y), R(0, 0, X, Y))),
/*  48 */ COPY(Unstretch, DS(R(0, Y - H, 2 * W - X, H), R(0, H - Y, X, H))),
/*  49 */ COPY(Unstretch, DS(R(X - W, Y - H, W, H), R(W - X, H - Y, W, H))),
/*  50 */ COPY(Unstretch, DS(R(X - W, 0, W, 2 * H - Y), R(W - X, 0, W, Y))),
/*  51 */ COPY(Unstretch, DS(R(X - W, Y - H, 2 * W - X, 2 * H - Y),
                             R(half(W - X), half(H - Y), half(W + X), half(H + Y)))),
/*  52 */ COPY(Squeeze,   DEST(half(W - X), half(H - Y), half(W + X), half(H + Y))),
/*  53 */ COPY(Wipe,      SAME(half(W - X), half(H - Y), half(W + X), half(H + Y))),
/*  54 */ COPY(FourPart,  SAME(0, 0, W, half(Y)),
                          SAME(0, H - half(Y), W, H),
                          SAME(0, 0, half(X), H),
                          SAME(W - half(X), 0, W, H)),
/*  55 */ COPY(FourPart,  SAME(0, 0, half(X) + 1, half(Y) + 1),
                          SAME(0, H - half(Y) - 1, half(X) + 1, H),
                          SAME(W - half(X) - 1, H - half(Y) - 1, W, H),
                          SAME(W - half(X) - 1, 0, W, half(Y) + 1)),
/*  56 */ COPY(FourPart,  DS(R(0, 0, half(X) + 1, half(Y) + 1),          R(0, 0, half(W) + 1, half(H) + 1)),
                          DS(R(0, H - half(Y), half(X) + 1, H),           R(0, half(H) + 1, half(W) + 1, H)),
                          DS(R(W - half(X), H - half(Y), W, H),           R(half(W) + 1, half(H) + 1, W, H)),
                          DS(R(W - half(X), 0, W, half(Y) + 1),           R(half(W) + 1, 0, W, half(H) + 1))),
/*  57 */ COPY(FourPart,  DS(R(half(X - W), 0, half(X) + 1, half(H) + 1),  R(0, 0, half(W) + 1, half(H) + 1)),
                          DS(R(half(W) - 1, half(Y - H), W, half(Y) + 1),  R(half(W) - 1, 0, W, half(H) + 1)),
                          DS(R(W - half(X), half(H) - 1, W + half(W - X), H), R(half(W) + 1, half(H) - 1, W, H)),
                          DS(R(0, H - half(Y), half(W) + 1, H + half(H - Y)), R(0, half(H) + 1, half(W) + 1, H))),
/*  58 */ REGION(RoundedFront, RR(-2 * W, -5, 2 * X, H + 5, 2 * W, 2 * W)),
/*  59 */ REGION(RoundedFront, RR(W - 2 * X, -5, 3 * W, H + 5, 2 * W, 2 * W)),
/*  60 */ REGION(Blinds, BLINDS(2 * X, 0, blFromFar, blNone, N)),
/*  61 */ REGION(Blinds, BLINDS(2 * X, 0, blFromNear, blNone, N)),
/*  62 */ REGION(Blinds, BLINDS(2 * X, 0, blNearThenFar, blNone, N)),
/*  63 */ REGION(Blinds, BLINDS(2 * X, 0, blFarThenNear, blNone, N)),
/*  64 */ REGION(Blinds, BLINDS(X, 0, blAlternating, blNone, 0)),
/*  65 */ REGION(Ragged, RAGGED(X, 0, rgFromFar, rgNone)),
/*  66 */ REGION(Ragged, RAGGED(X, 0, rgFromNear, rgNone)),
/*  67 */ REGION(Ragged, RAGGED(X, 0, rgFromCentre, rgNone)),
/*  68 */ REGION(Ragged, RAGGED(X, 0, rgToCentre, rgNone)),
/*  69 */ REGION(RoundedFront, RR(-5, -2 * H, W + 5, 2 * Y, 2 * H, 2 * H)),
/*  70 */ REGION(RoundedFront, RR(-5, H - 2 * Y, W + 5, 3 * H, 2 * H, 2 * H)),
/*  71 */ REGION(Blinds, BLINDS(0, 2 * Y, blNone, blFromFar, N)),
/*  72 */ REGION(Blinds, BLINDS(0, 2 * Y, blNone, blFromNear, N)),
/*  73 */ REGION(Blinds, BLINDS(0, 2 * Y, blNone, blNearThenFar, N)),
/*  74 */ REGION(Blinds, BLINDS(0, 2 * Y, blNone, blFarThenNear, N)),
/*  75 */ REGION(Blinds, BLINDS(0, Y, blNone, blAlternating, 0)),
/*  76 */ REGION(Ragged, RAGGED(0, Y, rgNone, rgFromFar)),
/*  77 */ REGION(Ragged, RAGGED(0, Y, rgNone, rgFromNear)),
/*  78 */ REGION(Ragged, RAGGED(0, Y, rgNone, rgFromCentre)),
/*  79 */ REGION(Ragged, RAGGED(0, Y, rgNone, rgToCentre)),
/*  80 */ REGION(RoundedFront, RR(-2 * W, -2 * H, 2 * X, 2 * Y, 2 * W, 2 * H)),
/*  81 */ REGION(RoundedFront, RR(W - 2 * X, -2 * H, 3 * W, 2 * Y, 2 * W, 2 * H)),
/*  82 */ REGION(RoundedFront, RR(-2 * W, H - 2 * Y, 2 * X, 3 * H, 2 * W, 2 * H)),
/*  83 */ REGION(RoundedFront, RR(W - 2 * X, H - 2 * Y, 3 * W, 3 * H, 2 * H, 2 * H)),
/*  84 */ REGION(Iris, RR(half(W) - X, half(H) - Y, half(W) + X, half(H) + Y, Scaled(X, 9, 5), Scaled(Y, 9, 5))),
/*  85 */ REGION(Iris, WholeMinus(W, H, RR(X - half(W), Y - half(H), half(3 * W) - X, half(3 * H) - Y,
                                          Scaled(W - X, 9, 5), Scaled(H - Y, 9, 5)))),
/*  86 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFromFar, blFromFar, N)),
/*  87 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFromFar, blFromNear, N)),
/*  88 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFromNear, blFromFar, N)),
/*  89 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFromNear, blFromNear, N)),
/*  90 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blNearThenFar, blNearThenFar, N)),
/*  91 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blNearThenFar, blFarThenNear, N)),
/*  92 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFarThenNear, blNearThenFar, N)),
/*  93 */ REGION(Blinds, BLINDS(2 * X, 2 * Y, blFarThenNear, blFarThenNear, N)),
/*  94 */ REGION(Blinds, BLINDS(X, Y, blFromFar, blAlternating, N)),
/*  95 */ REGION(Blinds, BLINDS(X, Y, blFromNear, blAlternating, N)),
/*  96 */ REGION(Blinds, BLINDS(X, Y, blAlternating, blFromFar, N)),
/*  97 */ REGION(Blinds, BLINDS(X, Y, blAlternating, blFromNear, N)),
/*  98 */ REGION(Blinds, BLINDS(X, Y, blAlternating, blAlternating, 0)),
/*  99 */ REGION(BlindsCrossed, Both(BLINDS(2 * X, 2 * Y, blFromFar, blFromFar, N), BLINDS(2 * X, 2 * Y, blFromNear, blFromNear, N))),
/* 100 */ REGION(Ragged, RAGGED(X, Y, rgFromFar, rgFromFar)),
/* 101 */ REGION(Ragged, RAGGED(X, Y, rgFromFar, rgFromNear)),
/* 102 */ REGION(Ragged, RAGGED(X, Y, rgFromNear, rgFromFar)),
/* 103 */ REGION(Ragged, RAGGED(X, Y, rgFromNear, rgFromNear)),
/* 104 */ REGION(Ragged, RAGGED(X, Y, rgFromFar, rgFromCentre)),
/* 105 */ REGION(Ragged, RAGGED(X, Y, rgFromNear, rgFromCentre)),
/* 106 */ REGION(Ragged, RAGGED(X, Y, rgFromCentre, rgFromFar)),
/* 107 */ REGION(Ragged, RAGGED(X, Y, rgFromCentre, rgFromNear)),
/* 108 */ REGION(Ragged, RAGGED(X, Y, rgFromCentre, rgFromCentre)),
/* 109 */ REGION(Ragged, RAGGED(X, Y, rgToCentre, rgToCentre)),
/* 110 */ REGION(Triangle, T(0, 0,  2 * X, 0,  0, 2 * Y)),
/* 111 */ REGION(Triangle, T(W, 0,  W - 2 * X, 0,  W, 2 * Y)),
/* 112 */ REGION(Triangle, T(0, H,  2 * X, H,  0, H - 2 * Y)),
/* 113 */ REGION(Triangle, T(W, H,  W - 2 * X, H,  W, H - 2 * Y)),
/* 114 */ REGION(Triangle, Union({T(0, H,  0, 0,  X, H),
                                  T(W, H,  W, 0,  W - X, 0)})),
/* 115 */ REGION(Triangle, Union({T(W, 0,  0, 0,  W, Y),
                                  T(W, H,  0, H,  0, H - Y)})),
/* 116 */ REGION(Triangle, Union({T(half(W), half(H),  0, H,  0, H - Y),
                                  T(0, 0,  X, 0,  half(W), half(H)),
                                  T(W - X, H,  half(W), half(H),  W, H),
                                  T(half(W), half(H),  W, 0,  W, Y)})),
/* 117 */ REGION(Triangle, TriangleGrid(e)),
/* 118 */ BLEND(CrossFade, Fade),
/* 119 */ BLEND(RotateIn, (Rotate<0, 0>)),
/* 120 */ BLEND(RotateIn, (Rotate<0, 1>)),
/* 121 */ BLEND(RotateIn, (Rotate<1, 0>)),
/* 122 */ BLEND(RotateIn, (Rotate<1, 1>)),
/* 123 */ REGION(Sparkle, SPARKLE(spFromFar, spNone)),
/* 124 */ REGION(Sparkle, SPARKLE(spFromNear, spNone)),
/* 125 */ REGION(Sparkle, SPARKLE(spNone, spFromFar)),
/* 126 */ REGION(Sparkle, SPARKLE(spNone, spFromNear)),
/* 127 */ REGION(RandomBlocks, RandomBlocksRegion(W, H, p)),
};
// clang-format on

}  // namespace

// A number outside the table gets the nearest entry, -5 the cut and 200 style 127, so a caller
// that wants nothing drawn for such a number has to test it beforehand. The reference is to the
// constant table and stays valid.
const TransitionStyle& CatalogueEntry(int style) { return kCatalogue[std::clamp(style, 0, kStyleCount - 1)]; }

}  // namespace imagesaver
