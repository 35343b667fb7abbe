#include "Daskelscreen/RegionBuilders.h"

#include <algorithm>

#include "graphics/Random.h"

namespace imagesaver {
namespace {

constexpr int kStrip = 5;    // thickness of a blind or ragged strip
constexpr int kPeriod = 10;  // a blind strip repeats every this many pixels

// Random(c) - Random(c), drawn in that order (the order of the operands of a
// subtraction is not fixed in C++, so draw them one by one).
int Jitter(int c) {
  const int a = Random(c);
  const int b = Random(c);
  return a - b;
}

// Builds pieces in row coordinates (u along the strip, v across the strips);
// the column builders are the same walk with the axes exchanged.
struct Pieces {
  ColumnBuilder& out;
  bool transposed;
  void Add(int u0, int v0, int u1, int v1) {
    if (transposed) out.Add(Rect(v0, u0, v1, u1));
    else out.Add(Rect(u0, v0, u1, v1));
  }
};

// One direction of the blinds: strips across the side `length` (u, the
// direction they grow in) stacked along `depth` (v).
void Blinds(Pieces pieces, int a, BlindsMode mode, int band, int length, int depth) {
  if (mode == blNone) return;
  if (a <= length) {
    if (a + band > length) a = length;
    for (int i = 0; i < depth + kStrip; i += kPeriod) {
      switch (mode) {
        case blFromFar: case blFarThenNear: pieces.Add(length - a, i, length, i + kStrip); break;
        case blFromNear: case blNearThenFar: pieces.Add(0, i, a, i + kStrip); break;
        case blAlternating:
          pieces.Add(length - a, i, length, i + kStrip);
          pieces.Add(0, i + kStrip, a, i + kPeriod);
          break;
        case blNone: break;
      }
    }
    return;
  }
  const int excess = a - length;
  for (int i = kStrip; i < depth + kStrip; i += kPeriod) {
    pieces.Add(0, i - kStrip, length, i);
    switch (mode) {
      case blFromFar: case blNearThenFar: pieces.Add(2 * length - a, i, length, i + kStrip); break;
      case blFromNear: case blFarThenNear: pieces.Add(0, i, excess, i + kStrip); break;
      default: break;  // alternating strips are only given an extent within the side
    }
  }
}

// A ragged strip is thicker by what is left over at the end of the depth.
int StripThickness(int depth) { return kStrip + depth % kStrip; }

void Ragged(Pieces pieces, int extent, RaggedMode mode, int length, int depth) {
  if (mode == rgNone) return;
  const int c = extent < length ? length / 7 : 0;
  const int thickness = StripThickness(depth);
  for (int off = 0; off < depth; off += kStrip) {
    const int end = off + thickness;
    switch (mode) {
      case rgFromFar: pieces.Add(length - extent + Jitter(c), off, length, end); break;
      case rgFromNear: pieces.Add(0, off, extent + Jitter(c), end); break;
      case rgFromCentre: {
        const int left = half(length - extent + Jitter(c));
        pieces.Add(left, off, half(length), end);
        const int right = half(length + extent + Jitter(c));
        pieces.Add(half(length), off, right, end);
        break;
      }
      default: {
        const int fromFar = length - half(extent + Jitter(c));
        pieces.Add(fromFar, off, length, end);
        const int fromNear = half(extent + Jitter(c));
        pieces.Add(0, off, fromNear, end);
        break;
      }
    }
  }
}

// The steps of the sparkle along a side of the given length: blocks f
// pixels square in count places ahead of the edge, rows of them every
// advance pixels.
struct SparkleSteps {
  int e, f, count, nearLimit, advance;
  SparkleSteps(int extent, int length)
      : e(extent < length ? length / 10 : 0),
        f(std::max(e / 20, 2)),
        count(e / f),
        nearLimit((3 * e / f) / 4),
        advance(std::max(half(f), 1)) {}
};

void Sparkle(Pieces pieces, int extent, SparkleMode mode, int length, int depth) {
  if (mode == spNone) return;
  const SparkleSteps steps(extent, length);
  const int f = steps.f, count = steps.count, nearLimit = steps.nearLimit, advance = steps.advance;
  const int edge = mode == spFromFar ? length - extent : extent;
  for (int s = 0; s < depth; s += advance) {
    if (mode == spFromFar) pieces.Add(edge, s, length, s + f);
    else pieces.Add(0, s, edge, s + f);
    for (int i = count; i >= 1; --i) {
      const int t = i <= nearLimit ? 1 : 0;
      if (Random(i) > t) continue;
      if (mode == spFromFar) pieces.Add(edge - f * i, s, edge - f * i + f, s + f);
      else pieces.Add(edge + f * (i - 1), s, edge + f * i, s + f);
    }
  }
}

}  // namespace

TRegion BlindsRegion(int a, int b, BlindsMode rowsMode, BlindsMode columnsMode, int band, int W, int H) {
  if (W <= 0 || H <= 0) return TRegion();
  ColumnBuilder out(kStrip, kStrip);
  Blinds(Pieces{out, false}, a, rowsMode, band, W, H);
  Blinds(Pieces{out, true}, b, columnsMode, band, H, W);
  return out.Build();
}

TRegion RaggedRegion(int X, int Y, RaggedMode rowsMode, RaggedMode columnsMode, int W, int H) {
  if (W <= 0 || H <= 0) return TRegion();
  ColumnBuilder out(kStrip, StripThickness(W));
  Ragged(Pieces{out, false}, X, rowsMode, W, H);
  Ragged(Pieces{out, true}, Y, columnsMode, H, W);
  return out.Build();
}

TRegion SparkleRegion(int X, int Y, SparkleMode rowsMode, SparkleMode columnsMode, int W, int H) {
  if (W <= 0 || H <= 0) return TRegion();
  const SparkleSteps columns(Y, H);
  ColumnBuilder out(columns.advance, columns.f);
  Sparkle(Pieces{out, false}, X, rowsMode, W, H);
  Sparkle(Pieces{out, true}, Y, columnsMode, H, W);
  return out.Build();
}

TRegion RandomBlocksRegion(int W, int H, int p) {
  const int shorter = W >= H ? H : W;
  const int d = std::max(shorter / 50 + p / 10, 1);
  RegionBuilder out;
  for (int x = 0; x < W; x += d)
    for (int y = 0; y < H; y += d)
      if (Random(100) < p) out.Add(Rect(x - d, y - d, x + d, y + d));
  return out.Build();
}

TRegion TriangleRegion(Point p1, Point p2, Point p3) { return TRegion::Triangle(p1, p2, p3); }

}  // namespace imagesaver
