// The routines that draw into the frame themselves: the cross-fade, the
// rotation into place and the mirrored band.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numbers>

#include "Daskelscreen/PixelEffects.h"
#include "TransitionTestSupport.h"

namespace imagesaver::testing {
namespace {

// ---- cross-fade ----

// A frame whose bytes run through every value a, and a picture whose bytes
// run through every value b, so each (a, b) pair appears once per channel.
void AllPairs(TBitmap& frame, TBitmap& picture) {
  // The 65536 pixels hold one byte pair each: red pairs x with y, green pairs y with x.
  frame.SetSize(256, 256);
  picture.SetSize(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      frame.SetPixel(x, y, RGB(x, y, 255 - x));
      // Blue pairs 255 - x with the low byte of x + y. For a fixed x, that sum takes each byte
      // value once as y runs from 0 to 255, so no pair is repeated or left out.
      picture.SetPixel(x, y, RGB(y, x, (x + y) & 0xFF));
    }
}

TEST(CrossFade, EveryBytePairFollowsTheTruncatedSumAtEveryProgress) {
  TBitmap base, picture;
  AllPairs(base, picture);
  for (int p = 0; p <= 100; ++p) {
    // CrossFade writes its result into the frame, so each progress needs a fresh copy while base
    // keeps the outgoing bytes for the formula below.
    TBitmap frame = base;
    CrossFade(frame, picture, p);
    for (int y = 0; y < 256; ++y) {
      const std::uint8_t* f0 = base.Row(y);
      const std::uint8_t* in = picture.Row(y);
      const std::uint8_t* out = frame.Row(y);
      for (int i = 0; i < 256 * 3; ++i)
        ASSERT_EQ(out[i], f0[i] * (100 - p) / 100 + in[i] * p / 100) << "p=" << p << " y=" << y << " i=" << i;
    }
  }
}

TEST(CrossFade, ExamplesAndEnds) {
  struct Case { int frame, incoming, p, result; };
  // Each product is truncated on its own. For {255, 255, 33}, 255 * 67 / 100 = 170 and 255 * 33 /
  // 100 = 84, so two equal bytes fade to 254, where one division of the joint sum would give 255.
  const Case cases[] = {{200, 100, 50, 150}, {255, 0, 1, 252}, {17, 230, 0, 17}, {17, 230, 100, 230}, {255, 255, 33, 254}};
  for (const Case& c : cases) {
    TBitmap f(3, 1), in(3, 1);
    f.Fill(RGB(c.frame, c.frame, c.frame));
    in.Fill(RGB(c.incoming, c.incoming, c.incoming));
    CrossFade(f, in, c.p);
    // Reads the last of the three pixels, so a fade that stops short of the row's end is caught.
    EXPECT_EQ(f.Pixel(2, 0), RGB(c.result, c.result, c.result)) << c.frame << " " << c.incoming << " " << c.p;
  }
}

TEST(CrossFade, LeavesRowPaddingAlone) {
  // 5 pixels = 15 bytes per row, padded to 16.
  TBitmap f(5, 3), in(5, 3);
  // Byte 15 is the one after the last pixel. The pixels themselves are not filled, and the 153
  // expected below relies on a new bitmap being black: 0 * 40 / 100 + 255 * 60 / 100 = 153.
  for (int y = 0; y < 3; ++y) f.Row(y)[15] = 0xAB;
  in.Fill(RGB(255, 255, 255));
  // Differs from the frame's padding so that blending would show: 171 and 205 at progress 60 would
  // give 68 + 123 = 191 instead of 171.
  for (int y = 0; y < 3; ++y) in.Row(y)[15] = 0xCD;
  CrossFade(f, in, 60);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(f.Row(y)[15], 0xAB);
    EXPECT_EQ(f.Pixel(4, y), RGB(153, 153, 153));
  }
}

TEST(CrossFade, FromTheOutgoingPictureEqualsDrawingItFirst) {
  // One size for all three (the one-pass fade), then sizes that differ.
  struct Case { int w, h, outW, outH, inW, inH; };
  // The test asks only that both overloads agree, also at -5 and 150; it does not fix what those
  // values draw.
  for (const Case& c : {Case{37, 9, 37, 9, 37, 9}, Case{37, 9, 30, 12, 37, 9}, Case{37, 9, 37, 9, 20, 5}})
    for (int p : {-5, 0, 1, 33, 99, 100, 150}) {
      const TBitmap out = Distinct(c.outW, c.outH, 1), in = Distinct(c.inW, c.inH, 2);
      // fused is copied before the outgoing picture is drawn, so both start from pattern 3. In the
      // second case out is 30 wide in a frame of 37, so what already lies under columns 30 to 36
      // counts too.
      TBitmap expected = Distinct(c.w, c.h, 3), fused = expected;
      Draw(expected, 0, 0, out);
      CrossFade(expected, in, p);
      CrossFade(fused, out, in, p);
      ASSERT_TRUE(fused.SamePixels(expected)) << c.outW << "x" << c.outH << " p=" << p << ": "
                                              << FirstDifference(fused, expected);
    }
}

// ---- rotate-in ----

// The rotation written as plainly as possible: every pixel evaluated on its
// own, rounded half to even.
void PlainRotation(TBitmap& frame, const TBitmap& picture, int cx, int cy, double theta) {
  const long double t = theta, c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const long double dx = x - cx, dy = y - cy;
      // The offset is rounded before the pivot is added, and the order matters for ties: with cx =
      // -1, an offset of 0.5 rounds to 0 and gives -1, while rounding the sum -0.5 would give 0.
      const long sx = cx + static_cast<long>(std::nearbyint(dx * c - dy * s));
      const long sy = cy + static_cast<long>(std::nearbyint(dx * s + dy * c));
      // A pixel whose source falls outside keeps what the frame already held. The loops run over
      // the picture but the bounds come from the frame, so both must have the same size.
      if (sx >= 0 && sx < frame.Width() && sy >= 0 && sy < frame.Height())
        frame.SetPixel(x, y, picture.Pixel(static_cast<int>(sx), static_cast<int>(sy)));
    }
}

struct Pivot { int cx, cy; };
// The pivots lie one pixel outside each corner, so dx and dy are never 0 for a pixel of the frame.
// The right-angle test depends on this.
std::vector<Pivot> Pivots(int W, int H) { return {{-1, -1}, {-1, H}, {W, -1}, {W, H}}; }

TEST(RotateIn, AngleFallsFromARightAngleToNothing) {
  EXPECT_DOUBLE_EQ(RotateInAngle(0), std::numbers::pi / 2);
  // Compared exactly, unlike the other two: only an angle of exactly 0 gives a sine of 0 and a
  // cosine of 1, which makes each pixel its own source.
  EXPECT_EQ(RotateInAngle(100), 0.0);
  EXPECT_DOUBLE_EQ(RotateInAngle(50), std::numbers::pi / 4);
}

TEST(RotateIn, MatchesThePlainPerPixelRotation) {
  // std::nearbyint follows the current rounding mode, so PlainRotation rounds half to even only
  // while this holds.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (const Size& size : TestSizes()) {
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (const Pivot& pv : Pivots(size.w, size.h))
      for (int p = 0; p <= 100; p += 3) {
        TBitmap expected = o, actual = o;
        PlainRotation(expected, n, pv.cx, pv.cy, RotateInAngle(p));
        RotateIn(actual, n, pv.cx, pv.cy, RotateInAngle(p));
        ASSERT_TRUE(actual.SamePixels(expected))
            << size.name << " pivot " << pv.cx << "," << pv.cy << " p=" << p << ": " << FirstDifference(actual, expected);
      }
  }
}

// An evaluation that steps along a row gathers error with each pixel, so long rows are where it
// would drift away from the plain formula.
TEST(RotateIn, MatchesThePlainRotationAlongRowsLongerThanAThousandPixels) {
  const TBitmap o = Distinct(1500, 40, 1), n = Distinct(1500, 40, 2);
  for (const Pivot& pv : Pivots(1500, 40))
    for (int p : {2, 37, 71, 96}) {
      TBitmap expected = o, actual = o;
      PlainRotation(expected, n, pv.cx, pv.cy, RotateInAngle(p));
      RotateIn(actual, n, pv.cx, pv.cy, RotateInAngle(p));
      ASSERT_TRUE(actual.SamePixels(expected))
          << "pivot " << pv.cx << "," << pv.cy << " p=" << p << ": " << FirstDifference(actual, expected);
    }
}

// Whether some pixel of a w x h frame turned by theta about (-1, -1) finds
// a source coordinate within 4e-7 of a half, where a stepped evaluation
// could round the other way than the plain formula.
bool HasValueAHairFromAHalf(int w, int h, double theta) {
  const long double t = theta, c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Same as x - cx and y - cy for the pivot (-1, -1), which the caller must use as well.
      const long double dx = x + 1, dy = y + 1;
      for (const long double value : {dx * c - dy * s, dx * s + dy * c}) {
        // Distance of the fractional part from 0.5: a value of 5.4999998 gives 2e-7 and counts as
        // a hair away.
        const long double toHalf = std::fabs(value - std::floor(value) - 0.5L);
        // The range keeps this coordinate inside the picture, where a wrong rounding can show. At
        // 300 x 200 the value stays below 198, so the source coordinate is at most -1 + 198 = 197.
        if (toHalf < 4e-7L && value > 1 && value < std::min(w, h) - 2) return true;
      }
    }
  return false;
}

TEST(RotateIn, RoundsValuesAHairFromAHalfLikeThePlainFormula) {
  const int w = 300, h = 200;
  const TBitmap o = Distinct(w, h, 1), n = Distinct(w, h, 2);
  int checked = 0;
  for (int i = 1; i < 300 && checked < 4; ++i) {
    // The angles run from 0.005 to at most 1.495, short of a right angle, and the search ends
    // after four suitable ones.
    const double theta = i * 0.005;
    if (!HasValueAHairFromAHalf(w, h, theta)) continue;
    ++checked;
    TBitmap expected = o, actual = o;
    PlainRotation(expected, n, -1, -1, theta);
    RotateIn(actual, n, -1, -1, theta);
    ASSERT_TRUE(actual.SamePixels(expected)) << "theta " << theta << ": " << FirstDifference(actual, expected);
  }
  // Without this the test would pass without comparing anything if no angle qualified.
  EXPECT_EQ(checked, 4) << "too few angles put a value that close to a half";
}

TEST(RotateIn, FromTheOutgoingPictureEqualsDrawingItFirst) {
  // One size for all three (the one-pass rotation, with rows wide enough for
  // the eight-pixel steps and several blocks), then sizes that differ.
  struct Case { int w, h, outW, outH, inW, inH; };
  for (const Case& c : {Case{600, 70, 600, 70, 600, 70}, Case{37, 9, 37, 9, 37, 9}, Case{37, 9, 30, 12, 37, 9},
                        Case{37, 9, 37, 9, 20, 5}})
    for (const Pivot& pv : Pivots(c.w, c.h))
      for (int p : {0, 1, 33, 90, 99, 100}) {
        const TBitmap out = Distinct(c.outW, c.outH, 1), in = Distinct(c.inW, c.inH, 2);
        TBitmap expected = Distinct(c.w, c.h, 3), fused = expected;
        Draw(expected, 0, 0, out);
        // The overload used as reference here is itself checked against PlainRotation above, for
        // pictures of the frame's size.
        RotateIn(expected, in, pv.cx, pv.cy, RotateInAngle(p));
        RotateIn(fused, &out, in, pv.cx, pv.cy, RotateInAngle(p));
        ASSERT_TRUE(fused.SamePixels(expected)) << c.w << "x" << c.h << " from " << c.outW << "x" << c.outH << " and "
                                                << c.inW << "x" << c.inH << " pivot " << pv.cx << "," << pv.cy
                                                << " p=" << p << ": " << FirstDifference(fused, expected);
      }
}

// At a right angle the source is (cx - dy, cy + dx). About (-1, -1), dx and dy are at least 1, so
// sx is at most -2; each of the other pivots likewise pushes one coordinate out of the picture.
TEST(RotateIn, RightAngleChangesNothingAndNoAngleCopiesEverything) {
  for (const Size& size : TestSizes()) {
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (const Pivot& pv : Pivots(size.w, size.h)) {
      TBitmap start = o, end = o;
      RotateIn(start, n, pv.cx, pv.cy, RotateInAngle(0));
      RotateIn(end, n, pv.cx, pv.cy, RotateInAngle(100));
      EXPECT_TRUE(start.SamePixels(o)) << size.name << " " << pv.cx << "," << pv.cy;
      EXPECT_TRUE(end.SamePixels(n)) << size.name << " " << pv.cx << "," << pv.cy;
    }
  }
}

TEST(RotateIn, HalfwayAboutTheTopLeftTakesPixelsAlongTheDiagonal) {
  // At 45 degrees about (-1, -1), worked out by hand for pixel (9, 1):
  // dx = 10, dy = 2, sx = -1 + R(10c - 2s) = -1 + R(5.657) = 5,
  // sy = -1 + R(10s + 2c) = -1 + R(8.485) = 7.
  const TBitmap o = Distinct(20, 20, 1), n = Distinct(20, 20, 2);
  TBitmap f = o;
  RotateIn(f, n, -1, -1, RotateInAngle(50));
  EXPECT_EQ(f.Pixel(9, 1), n.Pixel(5, 7));
  // Here dx = 1 and dy = 20: sx = -1 + R(-13.435) = -14 and sy = -1 + R(14.849) = 14, so there is
  // no source pixel and the outgoing one stays.
  EXPECT_EQ(f.Pixel(0, 19), o.Pixel(0, 19));  // its source lies above the picture
}

// ---- mirrored band ----

TEST(MirroredBandCopy, CoversExactlyTheBandTurnedAround) {
  const TBitmap src = Distinct(20, 6, 2);
  TBitmap canvas = Distinct(20, 6, 1);
  const TBitmap before = canvas;
  // The first flag mirrors left to right, the second top to bottom. Column 4 takes source column
  // 11 and column 7 takes column 8; right and bottom edges are exclusive.
  MirroredBandCopy(canvas, Rect(4, 1, 8, 5), src, Rect(8, 1, 12, 5), true, false);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inBand = x >= 4 && x < 8 && y >= 1 && y < 5;
      ASSERT_EQ(canvas.Pixel(x, y), inBand ? src.Pixel(11 - (x - 4), y) : before.Pixel(x, y)) << x << "," << y;
    }
  TBitmap down = before;
  MirroredBandCopy(down, Rect(0, 0, 20, 2), src, Rect(0, 2, 20, 4), false, true);
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(down.Pixel(x, 0), src.Pixel(x, 3));
    EXPECT_EQ(down.Pixel(x, 1), src.Pixel(x, 2));
    EXPECT_EQ(down.Pixel(x, 2), before.Pixel(x, 2));
  }
}

TEST(MirroredBandCopy, ASourceCutShortByThePictureIsStretchedOverTheWholeBand) {
  const TBitmap src = Distinct(10, 2, 2);
  TBitmap canvas(10, 2);
  canvas.Fill(RGB(1, 2, 3));
  // The source asked as columns 9..12 keeps only column 9, stretched over the four band columns.
  MirroredBandCopy(canvas, Rect(5, 0, 9, 2), src, Rect(9, 0, 13, 2), true, false);
  for (int x = 5; x < 9; ++x) EXPECT_EQ(canvas.Pixel(x, 0), src.Pixel(9, 0)) << x;
  // Columns 4 and 9 are the direct neighbours of the band, so stretching past either end would
  // show here.
  EXPECT_EQ(canvas.Pixel(4, 0), RGB(1, 2, 3));
  EXPECT_EQ(canvas.Pixel(9, 0), RGB(1, 2, 3));
}

TEST(MirroredBandCopy, EmptySourceOrBandDrawsNothing) {
  const TBitmap src = Distinct(10, 4, 2);
  TBitmap canvas = Distinct(10, 4, 1);
  const TBitmap before = canvas;
  // This source begins at column 10, just past the picture, so clipping leaves nothing. The next
  // call has a band without width and the last a source without width.
  MirroredBandCopy(canvas, Rect(2, 0, 5, 4), src, Rect(10, 0, 14, 4), true, false);
  MirroredBandCopy(canvas, Rect(2, 0, 2, 4), src, Rect(0, 0, 4, 4), true, false);
  MirroredBandCopy(canvas, Rect(2, 0, 5, 4), src, Rect(3, 0, 3, 4), false, true);
  EXPECT_TRUE(canvas.SamePixels(before));
}

}  // namespace
}  // namespace imagesaver::testing
