// The order in which a frame is composed, the two ends of every transition,
// the random styles by structure, and pictures and values that could break
// the arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Daskelscreen/TransitionCatalogue.h"
#include "TransitionTestSupport.h"
#include "graphics/Random.h"

namespace imagesaver::testing {
namespace {

// The context points at this object's own bitmaps and progress, and its callbacks capture this, so
// a Recorder must stay where it was built and not be copied.
struct Recorder {
  TBitmap oldPicture, newPicture, frame;
  std::uint8_t progress = 0;
  std::vector<std::string> log;
  FrameContext f;

  Recorder(int w, int h, int style, int p) : oldPicture(Distinct(w, h, 1)), newPicture(Distinct(w, h, 2)), frame(w, h) {
    progress = static_cast<std::uint8_t>(p);
    f.oldBitmap = &oldPicture;
    f.newBitmap = &newPicture;
    f.frame = &frame;
    f.progress = &progress;
    f.style = style;
    // Invalidations, updates and the handlers added by tests write to one log, so comparing it
    // checks their order across callbacks as well as their number.
    f.invalidate = [this](const Rect& r) {
      log.push_back("invalidate " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom));
    };
    f.update = [this] { log.push_back("update"); };
  }
};

TEST(FrameComposition, EventsComeInOrderAroundTheDrawing) {
  Recorder r(40, 20, 5, 50);
  r.f.onBeforeNewFrame = [&] {
    // The outgoing picture is already in the frame and nothing of the new one.
    EXPECT_TRUE(r.frame.SamePixels(r.oldPicture));
    r.log.push_back("before");
  };
  r.f.onAfterNewFrame = [&] {
    // Pixel (0, 0) lies in the part style 5 uncovers, columns 0..19, so the drawing must be
    // finished before this event.
    EXPECT_EQ(r.frame.Pixel(0, 0), r.newPicture.Pixel(0, 0));
    r.log.push_back("after");
  };
  RenderFrame(r.f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"before", "invalidate 0,0,20,20", "after", "update"}));
}

TEST(FrameComposition, NoRepaintWhilePainting) {
  Recorder r(40, 20, 60, 50);
  // While painting is set, the rectangle is still invalidated but update must not be called.
  r.f.painting = true;
  RenderFrame(r.f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"invalidate 0,0,40,20"}));
}

TEST(FrameComposition, WhatTheBeforeEventDrawsStaysUnderTheNewPart) {
  Recorder r(40, 20, 5, 50);
  // The handler runs after the outgoing picture is copied and before the parts are drawn, so its
  // fill survives from column 20 on.
  r.f.onBeforeNewFrame = [&] { r.frame.Fill(RGB(1, 2, 3)); };
  RenderFrame(r.f);
  EXPECT_EQ(r.frame.Pixel(19, 5), r.newPicture.Pixel(19, 5));
  EXPECT_EQ(r.frame.Pixel(20, 5), RGB(1, 2, 3));
}

TEST(FrameComposition, InnerPartsAreShownAsSoonAsTheyAreDrawn) {
  // Half extents of 10 and 5 plus the extra pixel give quarters of 11 x 6, starting at 40 - 11 =
  // 29 and 20 - 6 = 14 on the far sides. Four invalidations share one update.
  Recorder r(40, 20, 55, 50);  // X = 20, Y = 10
  RenderFrame(r.f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"invalidate 0,0,11,6", "invalidate 0,14,11,20", "invalidate 29,14,40,20",
                                             "invalidate 29,0,40,6", "update"}));
}

TEST(FrameComposition, StyleBeyondTheCatalogueShowsTheOutgoingPictureOnly) {
  // The before event still fires, but nothing is invalidated, and neither the after event nor the
  // update follows.
  for (int style : {128, 200, 255}) {
    Recorder r(40, 20, style, 50);
    r.f.onBeforeNewFrame = [&] { r.log.push_back("before"); };
    r.f.onAfterNewFrame = [&] { r.log.push_back("after"); };
    RenderFrame(r.f);
    EXPECT_EQ(r.log, (std::vector<std::string>{"before"})) << style;
    EXPECT_TRUE(r.frame.SamePixels(r.oldPicture));
  }
}

TEST(FrameComposition, StyleZeroCutsToTheNewPictureAndEndsTheTransition) {
  for (int p : {0, 1, 50, 99}) {
    Recorder r(40, 20, 0, p);
    RenderFrame(r.f);
    EXPECT_TRUE(r.frame.SamePixels(r.newPicture));
    // The renderer writes 100 back through the progress pointer, so the caller's own value shows
    // that the transition is over.
    EXPECT_EQ(r.progress, 100);
    EXPECT_EQ(r.log, (std::vector<std::string>{"invalidate 0,0,40,20", "update"}));
  }
}

TEST(FrameComposition, StyleZeroWithACustomDrawLeavesTheFrameToTheHandler) {
  for (int p : {0, 1, 50, 99, 100}) {
    Recorder r(40, 20, 0, p);
    // With a handler set, style 0 neither cuts to the new picture nor touches progress. The fill
    // ends before column and row 5, so (4, 4) is its last pixel and (5, 5) still shows the
    // outgoing picture.
    r.f.onCustomDraw = [&] { r.frame.Fill(Rect(0, 0, 5, 5), RGB(9, 9, 9)); };
    RenderFrame(r.f);
    EXPECT_EQ(r.progress, p);
    // At 100 the incoming picture replaces even what the handler drew.
    if (p == 100) {
      EXPECT_TRUE(r.frame.SamePixels(r.newPicture));
    } else {
      EXPECT_EQ(r.frame.Pixel(4, 4), RGB(9, 9, 9));
      EXPECT_EQ(r.frame.Pixel(5, 5), r.oldPicture.Pixel(5, 5));
    }
  }
}

// ---- the two ends of every transition ----

bool FirstPartsDrawAtZero(int style) { return style == 12 || style == 13 || style == 29 || style == 30 || (style >= 54 && style <= 57); }

TEST(EveryStyle, HundredLeavesExactlyTheIncomingPicture) {
  for (const Size& size : TestSizes())
    for (int style = 0; style < kStyleCount; ++style) {
      const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
      const Rendered r = Render(o, n, style, 100);
      EXPECT_TRUE(r.frame.SamePixels(n)) << style << " " << size.name;
    }
}

TEST(EveryStyle, ZeroLeavesTheOutgoingPictureButForTheFirstParts) {
  for (const Size& size : TestSizes())
    for (int style = 1; style < kStyleCount; ++style) {
      // Style 0 is left out by the loop because it cuts at once; these styles are skipped because
      // parts before their last may be drawn at progress 0.
      if (FirstPartsDrawAtZero(style)) continue;
      const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
      const Rendered r = Render(o, n, style, 0);
      EXPECT_TRUE(r.frame.SamePixels(o)) << style << " " << size.name << ": " << FirstDifference(r.frame, o);
    }
}

TEST(EveryStyle, RegionAndPixelStylesInvalidateTheWholePicture) {
  const TBitmap o = Distinct(40, 20, 1), n = Distinct(40, 20, 2);
  for (int style = 58; style < kStyleCount; ++style) {
    const Rendered r = Render(o, n, style, 37);
    ASSERT_FALSE(r.invalidated.empty());
    // Only the last rectangle is compared, so a style may invalidate smaller areas before it.
    EXPECT_EQ(r.invalidated.back(), Rect(0, 0, 40, 20)) << style;
  }
}

// ---- random styles by structure ----

TEST(RandomStyles, EveryPixelIsTheOldOrTheNewOneInPlace) {
  // A fixed seed makes a failing pattern repeatable, provided the order of the renders below stays
  // the same.
  RandomSeed(77);
  std::vector<int> styles;
  for (int s : {65, 66, 67, 68, 76, 77, 78, 79}) styles.push_back(s);
  for (int s = 100; s <= 109; ++s) styles.push_back(s);
  for (int s = 123; s <= 127; ++s) styles.push_back(s);
  for (const Size& size : TestSizes()) {
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (int style : styles)
      for (int p : {1, 30, 60, 99}) {
        const Rendered r = Render(o, n, style, p);
        int shown = 0;
        for (int y = 0; y < size.h; ++y)
          for (int x = 0; x < size.w; ++x) {
            const TColor c = r.frame.Pixel(x, y);
            // Comparing at the same position rules out moved or blended pixels, whatever pattern
            // was drawn.
            ASSERT_TRUE(c == o.Pixel(x, y) || c == n.Pixel(x, y)) << style << " " << x << "," << y;
            shown += c == n.Pixel(x, y);
          }
        // Near the end at least one new pixel must show; style 127 is held only to the old-or-new
        // check above.
        if (p == 99 && style != 127) {
          EXPECT_GT(shown, 0) << style << " " << size.name;
        }
      }
  }
}

TEST(RandomStyles, RaggedFromTheLeftStaysWithinTheJitterOfTheEdge) {
  RandomSeed(78);
  const int W = 140, H = 60;
  const TBitmap o = Distinct(W, H, 1), n = Distinct(W, H, 2);
  const Rendered r = Render(o, n, 66, 50);  // X = 70, jitter below 20
  for (int y = 0; y < H; ++y) {
    // The edge may stray up to 19 columns either way, so columns 0..50 must be new and 89..139
    // old. Those between may be either and are not checked.
    for (int x = 0; x <= 70 - 20; ++x) ASSERT_EQ(r.frame.Pixel(x, y), n.Pixel(x, y)) << x << "," << y;
    for (int x = 70 + 19; x < W; ++x) ASSERT_EQ(r.frame.Pixel(x, y), o.Pixel(x, y)) << x << "," << y;
  }
}

TEST(RandomStyles, DifferentFramesDrawDifferentPatterns) {
  RandomSeed(79);
  const TBitmap o = Distinct(120, 60, 1), n = Distinct(120, 60, 2);
  for (int style : {65, 100, 123, 127}) {
    // Both renders get the same input with no new seed between them, so a difference can only come
    // from the random sequence moving on.
    const Rendered a = Render(o, n, style, 50), b = Render(o, n, style, 50);
    EXPECT_FALSE(a.frame.SamePixels(b.frame)) << style;
  }
}

// ---- bad input ----

TEST(BadInput, DegeneratePicturesAndProgressBeyondTheEndAreSafe) {
  const Size sizes[] = {{1, 1, "1x1"}, {1, 500, "1x500"}, {500, 1, "500x1"}, {2, 2, "2x2"}, {0, 0, "empty"}, {3, 0, "3x0"}};
  for (const Size& size : sizes) {
    const TBitmap o = Distinct(size.w, size.h, 1), n = Distinct(size.w, size.h, 2);
    for (int style = 0; style < kStyleCount; ++style)
      for (int p : {0, 1, 2, 50, 99, 100, 101, 150, 255})
        for (int step : {0, 1, 4, 100, 1000}) {
          const Rendered r = Render(o, n, style, p, step);
          if (p >= 100) {
            EXPECT_TRUE(r.frame.SamePixels(n)) << style << " " << size.name << " p=" << p;
          }
        }
  }
}

TEST(BadInput, AFrameOfAnotherSizeIsDrawnClipped) {
  const TBitmap o = Distinct(30, 20, 1), n = Distinct(30, 20, 2);
  for (int style = 0; style < kStyleCount; ++style)
    for (const Size& fs : {Size{10, 5, "small"}, Size{50, 40, "large"}})
      for (int p : {0, 33, 100}) {
        TBitmap frame(fs.w, fs.h);
        // This colour marks pixels the renderer has not written, which shows whether it stays
        // inside the picture on the large frame.
        frame.Fill(RGB(7, 7, 7));
        std::uint8_t progress = static_cast<std::uint8_t>(p);
        // No callbacks are assigned here, so rendering must also work without them.
        FrameContext f;
        f.oldBitmap = &o;
        f.newBitmap = &n;
        f.frame = &frame;
        f.progress = &progress;
        f.style = style;
        RenderFrame(f);
        if (p != 100) continue;
        for (int y = 0; y < fs.h; ++y)
          for (int x = 0; x < fs.w; ++x)
            ASSERT_EQ(frame.Pixel(x, y), x < 30 && y < 20 ? n.Pixel(x, y) : RGB(7, 7, 7))
                << style << " " << fs.name << " " << x << "," << y;
      }
}

TEST(BadInput, MissingBitmapsDrawNothing) {
  FrameContext f;
  // The first call has nothing set at all; the second has a frame and progress but no pictures,
  // and must leave the pixel at 0.
  RenderFrame(f);
  TBitmap frame(4, 4);
  std::uint8_t progress = 50;
  f.frame = &frame;
  f.progress = &progress;
  RenderFrame(f);
  EXPECT_EQ(frame.Pixel(0, 0), 0u);
}

}  // namespace
}  // namespace imagesaver::testing
