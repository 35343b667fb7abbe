#pragma once
// The transitions that draw into the frame themselves: the mirrored band of
// the fold styles, the cross-fade and the rotation into place.
#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

namespace imagesaver {

// Stretches s of source (clipped to it) onto d of canvas, mirrored
// left-right and/or top-bottom. The band covers exactly d, the rectangle the
// caller invalidates. An empty s or d draws nothing.
void MirroredBandCopy(TBitmap& canvas, Rect d, const TBitmap& source, Rect s, bool mirrorLeftRight,
                      bool mirrorTopBottom);

// Every byte of the frame becomes frame * (100 - p) / 100 + incoming * p / 100,
// each quotient truncated before the sum. p is taken within 0..100.
void CrossFade(TBitmap& frame, const TBitmap& incoming, int p);
// The same as drawing outgoing into the frame at (0, 0) and then fading
// incoming in, in one pass when all three have one size.
void CrossFade(TBitmap& frame, const TBitmap& outgoing, const TBitmap& incoming, int p);

// The angle of the rotation at progress p: (100 - p) * pi / 200, in extended
// precision, handed on as a double.
double RotateInAngle(int p);

// Turns the incoming picture by theta about (cx, cy): frame pixel (x, y)
// takes incoming (sx, sy) with sx = cx + R(dx cos - dy sin),
// sy = cy + R(dx sin + dy cos), dx = x - cx, dy = y - cy, computed in
// extended precision, R rounding halves to even. Pixels whose source lies off
// the picture keep what the frame holds.
void RotateIn(TBitmap& frame, const TBitmap& incoming, int cx, int cy, double theta);
// The same as drawing outgoing into the frame at (0, 0) and then turning
// incoming in, in one pass when all three have one size. No outgoing is the
// plain rotation.
void RotateIn(TBitmap& frame, const TBitmap* outgoing, const TBitmap& incoming, int cx, int cy, double theta);

}  // namespace imagesaver
