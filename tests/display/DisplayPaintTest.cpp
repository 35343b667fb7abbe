// Where the frame goes, what is painted, and what reaches the window.
#include <thread>

#include "display/DisplayFixture.h"

namespace imagesaver::testing {
namespace {

// Must equal the colour the fixture sets in SetUp, since the tests expect it wherever no picture
// lies.
constexpr TColor kBack = RGB(10, 20, 30);

// The tighter side sets the scale. For 40x20 in 100x80 the width fills 100, the height is 20 * 100
// / 40 = 50, and (80 - 50) / 2 = 15 is the top. The source's own offset has no effect, as the
// third case shows. A 16000x1 source rounds to height 0, and an empty source gives an empty
// rectangle at the centre instead of a division by zero.
TEST(FitRectTest, KeepsTheAspectAndCentres) {
  const struct { Rect source, bounds, expected; } cases[] = {
      {{0, 0, 40, 20}, {0, 0, 100, 80}, {0, 15, 100, 65}},
      {{0, 0, 20, 40}, {0, 0, 100, 80}, {30, 0, 70, 80}},
      {{5, 5, 45, 25}, {10, 20, 110, 100}, {10, 35, 110, 85}},
      {{0, 0, 3, 2}, {0, 0, 10, 10}, {0, 1, 10, 8}},  // 20/3 = 6.67 rounds to 7
      {{0, 0, 4, 3}, {0, 0, 10, 10}, {0, 1, 10, 9}},  // 7.5 rounds away from zero: 8
      {{0, 0, 50, 50}, {0, 0, 100, 100}, {0, 0, 100, 100}},
      {{0, 0, 16000, 1}, {0, 0, 100, 80}, {0, 40, 100, 40}},
      {{0, 0, 0, 0}, {0, 0, 100, 80}, {50, 40, 50, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitRect(c.source, c.bounds), c.expected);
}

// ---- placement ---------------------------------------------------------------

TEST_F(DisplayTest, FrameIsPlacedCentredStretchedOrFitted) {
  // Centring a 40x20 picture in 100x80 leaves (100 - 40) / 2 = 30 and (80 - 20) / 2 = 30.
  // Stretching overrides centring, and the fine variant keeps the aspect ratio.
  const struct { bool center, stretch, fine; Rect at; } cases[] = {
      {false, false, false, {0, 0, 40, 20}},
      {true, false, false, {30, 30, 70, 50}},
      {false, true, false, {0, 0, 100, 80}},
      {true, true, false, {0, 0, 100, 80}},
      {false, true, true, {0, 15, 100, 65}},
  };
  const TColor pic = RGB(200, 100, 50);
  for (const auto& c : cases) {
    screen->SetCenter(c.center);
    screen->SetStretch(c.stretch);
    screen->SetStretchFine(c.fine);
    Show(Solid(40, 20, pic), 0);
    // The composition is brought up to date by painting, so the pending paint has to run before
    // the pixels are read.
    control.Update();
    const TBitmap& shown = screen->ScreenBitmap();
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        ASSERT_EQ(shown.Pixel(x, y), c.at.Contains(x, y) ? pic : kBack)
            << x << "," << y << " center " << c.center << " stretch " << c.stretch << " fine " << c.fine;
    // The window's surface must agree with the composition, not just the composition with the
    // expected picture.
    EXPECT_TRUE(control.Surface().SamePixels(shown));
  }
}

TEST_F(DisplayTest, PictureRectangleMapsToTheParent) {
  const struct {
    bool center, stretch, fine;
    Rect r, expected;  // picture coordinates, parent coordinates
  } cases[] = {
      // Plain: at the control's position, clipped to the picture.
      {false, false, false, {2, 3, 10, 8}, {7, 10, 15, 15}},
      {false, false, false, {20, 0, 60, 90}, {25, 7, 45, 27}},
      {true, false, false, {0, 0, 40, 20}, {35, 37, 75, 57}},
      // Stretched over 100x80: 10 * 100 / 40 = 25; 3 * 100 / 40 = 7.5 -> 8; 1 * 80 / 20 = 4.
      {false, true, false, {3, 1, 10, 20}, {13, 11, 30, 87}},
      // 1 * 100 / 40 = 2.5 rounds away from zero.
      {false, true, false, {1, 0, 2, 1}, {8, 7, 10, 11}},
      // Fitted into (0, 15, 100, 65): heights scale by 50 / 20.
      {false, true, true, {1, 1, 3, 3}, {8, 25, 13, 30}},
  };
  // The position (5, 7) is not zero, so a result that forgot to add the control's offset would
  // fail. In the fitted case row 1 goes to 2.5, rounded to 3, plus the band's top 15 plus 7, which
  // is 25.
  control.SetBounds(5, 7, 100, 80);
  for (const auto& c : cases) {
    screen->SetCenter(c.center);
    screen->SetStretch(c.stretch);
    screen->SetStretchFine(c.fine);
    Show(Solid(40, 20, 0), 0);
    // Show invalidates areas of its own; they are dropped so that the one entry left comes from
    // the call under test.
    control.invalidations.clear();
    screen->InvalidatePictureRect(c.r);
    ASSERT_EQ(control.invalidations.size(), 1u);
    EXPECT_EQ(control.invalidations[0], c.expected)
        << "center " << c.center << " stretch " << c.stretch << " fine " << c.fine;
  }
}

// ---- what reaches the window -----------------------------------------------

TEST_F(DisplayTest, OnlyTheRevealedPartIsPaintedDuringAWipe) {
  // The control sits away from the origin, yet the expected rectangles start at 0, 0: paints and
  // presents are counted in client coordinates.
  control.SetBounds(4, 6, 100, 80);
  control.Update();
  Show(Pattern(40, 20, 1));  // first picture, progress now 100
  screen->SetReverse(false);
  // With no transition running, switching manual mode resets the progress to the start of a run.
  // Without this the second run would begin from the 100 left by the first.
  screen->SetManual(true);
  screen->SetManual(false);  // back to progress 0
  control.paints.clear();
  control.presented.clear();
  Show(Pattern(40, 20, 2), 5, 25);
  // The wipe reveals 40 * 25 / 100 = 10 more columns per frame. Each rectangle reaches back to the
  // left edge, so it covers all that is revealed so far and not just the new strip.
  const std::vector<Rect> expected = {{0, 0, 10, 20}, {0, 0, 20, 20}, {0, 0, 30, 20}, {0, 0, 40, 20}};
  EXPECT_EQ(control.paints, expected);
  EXPECT_EQ(control.presented, expected);
}

// Reaches the composition to mark pixels a paint must not recompose.
class ScreenPeer : public TDaskelscreen {
 public:
  using TDaskelscreen::TDaskelscreen;
  // Writes straight into the composition and invalidates nothing, so the mark lasts until a paint
  // recomposes that pixel.
  void Mark(int x, int y, TColor c) { FScreenBitmap.SetPixel(x, y, c); }
};

TEST_F(DisplayTest, APaintRecomposesOnlyItsArea) {
  // The fixture's component goes first, because the new one is attached to the same control.
  screen.reset();
  auto peer = std::make_unique<ScreenPeer>(control, clock, threads);
  peer->SetAutoSize(false);
  peer->SetThreaded(false);
  peer->SetColor(kBack);
  control.SetBounds(0, 0, 100, 80);
  peer->SetPicture(PictureOf(Pattern(40, 20, 1)));
  peer->SetStyle(0);
  peer->Execute();
  control.Update();
  const TColor mark = RGB(1, 2, 3);
  peer->Mark(5, 5, mark);    // inside the area painted next
  peer->Mark(60, 60, mark);  // outside it
  // The control is at 0, 0, so parent and client coordinates are the same here.
  control.InvalidateParentRect(Rect(0, 0, 10, 10));
  control.Update();
  EXPECT_EQ(peer->ScreenBitmap().Pixel(5, 5), Pattern(40, 20, 1).Pixel(5, 5));
  // The surviving mark shows that pixels outside the invalid rectangle were left alone.
  EXPECT_EQ(peer->ScreenBitmap().Pixel(60, 60), mark);
  EXPECT_EQ(control.presented.back(), Rect(0, 0, 10, 10));
  peer.reset();
}

TEST_F(DisplayTest, StretchedRepaintsCoverEveryPixelTheChangeMoved) {
  // 40 columns over 100: picture column 1 starts at 2.5, which MulDiv rounds
  // to 3, yet the stretch already shows it in screen column 2.
  const struct { bool fine; Rect changed; } cases[] = {
      {false, {1, 0, 40, 20}}, {false, {3, 1, 17, 9}}, {true, {1, 1, 39, 19}}, {true, {7, 3, 9, 5}}};
  screen->SetStretch(true);
  for (const auto& c : cases) {
    screen->SetStretchFine(c.fine);
    Show(Pattern(40, 20, 1), 0);
    control.Update();
    // The frame is changed behind the component's back, so nothing is repainted except what the
    // next call invalidates. A rectangle one pixel too small would leave an old column or row on
    // the screen, and the comparison with a full composition would find it.
    screen->FrameBitmap().Fill(c.changed, RGB(250, 250, 0));
    screen->InvalidatePictureRect(c.changed);
    control.Update();
    EXPECT_TRUE(screen->ScreenBitmap().SamePixels(FullComposition()))
        << "fine " << c.fine << " changed from " << c.changed.left << "," << c.changed.top;
  }
}

TEST_F(DisplayTest, GoingBackRepaintsTheWholePicture) {
  // Manual mode holds the transition, so the test can move the progress backwards itself.
  screen->SetManual(true);
  Show(Pattern(40, 20, 1), 5, 25);
  screen->SetProgress(50);
  control.paints.clear();
  screen->SetProgress(30);
  // Falling from 50 to 30 turns columns 12 to 19 of the 40 back to the outgoing picture. Painting
  // just the part revealed at 30 would leave them on the screen, so the whole picture is
  // repainted.
  EXPECT_EQ(control.paints, (std::vector<Rect>{{0, 0, 40, 20}}));
  screen->Stop();
}

TEST_F(DisplayTest, CompositionAlwaysEqualsAFullOneWhilePaintingParts) {
  const struct { bool center, stretch, fine, reverse; TBackgroundMode bg; } cases[] = {
      {false, false, false, false, bmNone},   {true, false, false, false, bmTiled},
      {true, false, false, true, bmCentered}, {false, true, false, false, bmStretched},
      {false, true, true, false, bmTiled},    {true, true, true, true, bmNone},
      {false, true, false, true, bmCentered},
  };
  // The sizes do not divide the 100x80 client evenly, so scaled edges fall between pixels. They
  // also differ from each other, so each run takes its outgoing picture from one of another size.
  const TBitmap pictures[] = {Pattern(30, 17, 1), Pattern(43, 29, 2), Pattern(23, 51, 3)};
  for (const auto& c : cases) {
    screen->SetBgPicture(PictureOf(Pattern(7, 5, 9)));
    screen->SetBgMode(c.bg);
    screen->SetCenter(c.center);
    screen->SetStretch(c.stretch);
    screen->SetStretchFine(c.fine);
    screen->SetReverse(c.reverse);
    int mismatches = 0;
    // Compares at each frame, not just at the end, because a later paint could cover an area an
    // earlier one missed.
    screen->OnProgress = [&](TCustomDaskelscreen&) {
      if (!screen->ScreenBitmap().SamePixels(FullComposition())) ++mismatches;
    };
    // Step 15 gives seven frames, with a shorter last one: 90 to 100 forwards, 10 to 0 in reverse.
    for (const TBitmap& p : pictures) Show(p, 5, 15);
    EXPECT_EQ(mismatches, 0) << "center " << c.center << " stretch " << c.stretch << " fine "
                             << c.fine << " reverse " << c.reverse << " bg " << int(c.bg);
    // The handler refers to a counter that ends with this pass of the loop, so it is removed
    // before the counter goes.
    screen->OnProgress = nullptr;
  }
}

TEST_F(DisplayTest, FirstOutgoingPictureIsPlainBackground) {
  screen->SetCenter(true);
  // The outgoing picture exists only while a transition does, so the run is held in order to look
  // at it.
  screen->SetManual(true);
  Show(Pattern(20, 10, 1));
  ASSERT_NE(screen->OldBitmap(), nullptr);
  EXPECT_TRUE(screen->OldBitmap()->SamePixels(Solid(20, 10, kBack)));
  screen->Stop();

  // With a tiled background the outgoing picture is the tiles under the picture.
  const TBitmap tile = Pattern(6, 4, 5);
  // Clear is ignored during a transition, so it has to follow Stop.
  screen->Clear();
  screen->SetBgPicture(PictureOf(tile));
  control.Update();
  Show(Pattern(20, 10, 1));
  TBitmap tiled(100, 80);
  TileDraw(tiled, Rect(0, 0, 100, 80), &tile);
  // A 20x10 picture centred in 100x80 covers (40, 35) to (60, 45). Cutting that part from tiles
  // laid from the client's corner keeps their phase; tiles started at the picture's own corner
  // would not match.
  EXPECT_TRUE(screen->OldBitmap()->SamePixels(Crop(tiled, Rect(40, 35, 60, 45))));
  screen->Stop();
}

TEST_F(DisplayTest, LargerPictureTakesItsOutgoingPictureFromTheScreenItCovers) {
  screen->SetCenter(true);
  const TBitmap small = Pattern(20, 10, 1);
  Show(small);  // at (40, 35)
  // The outgoing picture is taken from what the screen shows, so the small picture must have been
  // painted first.
  control.Update();
  TBitmap expected = Solid(50, 30, kBack);  // the new picture sits at (25, 25)
  // The small picture lies at (40, 35) and the new one at (25, 25), so it lands at (15, 10) inside
  // the new one. The rest of the area was background.
  Draw(expected, 15, 10, small);
  screen->SetManual(true);
  Show(Pattern(50, 30, 2));
  ASSERT_NE(screen->OldBitmap(), nullptr);
  EXPECT_TRUE(screen->OldBitmap()->SamePixels(expected));
  screen->Stop();
}

TEST_F(DisplayTest, StretchedOutgoingPictureIsTheWholeClientScaled) {
  screen->SetStretch(true);
  screen->SetBgMode(bmStretched);
  screen->SetBgPicture(PictureOf(Pattern(13, 9, 4)));
  control.Update();
  // Kept as a copy before the next picture starts, since the composition changes from then on.
  TBitmap client = screen->ScreenBitmap();
  screen->SetManual(true);
  Show(Pattern(25, 20, 2));
  TBitmap expected(25, 20);
  // A stretched picture covers the whole client, so what it replaces is all 100x80 pixels, scaled
  // down to its own 25x20.
  StretchCopy(expected, expected.Bounds(), client, client.Bounds());
  EXPECT_TRUE(screen->OldBitmap()->SamePixels(expected));
  screen->Stop();
}

TEST_F(DisplayTest, BackgroundModesDrawUnderThePicture) {
  const TBitmap bg = Pattern(30, 20, 6);
  // All four start out in the background colour because centred and none leave part or all of it
  // visible.
  TBitmap tiled = Solid(100, 80, kBack), stretched = Solid(100, 80, kBack),
          centred = Solid(100, 80, kBack), none = Solid(100, 80, kBack);
  TileDraw(tiled, Rect(0, 0, 100, 80), &bg);
  StretchCopy(stretched, Rect(0, 0, 100, 80), bg, bg.Bounds());
  // (100 - 30) / 2 = 35 and (80 - 20) / 2 = 30.
  Draw(centred, 35, 30, bg);
  const struct { TBackgroundMode mode; const TBitmap* expected; } cases[] = {
      {bmTiled, &tiled}, {bmStretched, &stretched}, {bmCentered, &centred}, {bmNone, &none}};
  screen->SetBgPicture(PictureOf(bg));
  for (const auto& c : cases) {
    screen->SetBgMode(c.mode);
    control.Update();
    EXPECT_TRUE(screen->ScreenBitmap().SamePixels(*c.expected)) << int(c.mode);
    EXPECT_TRUE(control.Surface().SamePixels(*c.expected)) << int(c.mode);
  }
}

TEST_F(DisplayTest, PropertyChangesRepaintOnlyWhenTheyShow) {
  // Returns how many whole-control invalidations one change causes. The cases build on each
  // other's state, so their order matters.
  auto invalidatesAfter = [&](auto change) {
    const int before = control.wholeInvalidations;
    change();
    return control.wholeInvalidations - before;
  };
  // Nothing shown, no background picture.
  EXPECT_EQ(invalidatesAfter([&] { screen->SetCenter(true); }), 0);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetStretch(true); }), 0);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetBgMode(bmCentered); }), 0);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetBgPicture(PictureOf(Solid(3, 3, 0))); }), 1);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetBgMode(bmNone); }), 1);
  // The mode is bmNone by now, so a new background picture would not be seen and needs no repaint.
  EXPECT_EQ(invalidatesAfter([&] { screen->SetBgPicture(PictureOf(Solid(4, 4, 0))); }), 0);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetColor(RGB(1, 2, 3)); }), 1);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetColor(RGB(1, 2, 3)); }), 0);
  // With a picture on the screen, the placement settings that cost nothing above now move pixels.
  // Centring and stretching are both still on from there, so the next two calls are real changes.
  Show(Solid(10, 10, 0), 0);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetCenter(false); }), 1);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetStretchFine(true); }), 1);
  EXPECT_EQ(invalidatesAfter([&] { screen->SetStretchFine(true); }), 0);
}

TEST_F(DisplayTest, APaintDuringAPaintIsIgnored) {
  Show(Pattern(20, 10, 1));
  int nested = 0;
  // Runs in the middle of a paint. The counter lets just the first call go on, so a nested paint,
  // if it did happen, would be counted without recursing further.
  control.onPresent = [&] {
    if (nested++ > 0) return;
    EXPECT_TRUE(screen->Painting());
    control.Invalidate();
    control.Update();
    // The property may change here, but no repaint may be left behind, which the empty pending
    // area at the end confirms.
    screen->SetCenter(true);  // no invalidation while painting
  };
  control.presented.clear();
  control.Invalidate();
  control.Update();
  EXPECT_EQ(control.presented.size(), 1u);
  EXPECT_EQ(control.paints.back(), Rect(0, 0, 100, 80));
  EXPECT_FALSE(screen->Painting());
  EXPECT_TRUE(control.PendingUpdate().IsEmpty());
}

TEST_F(DisplayTest, APaintFromAnotherThreadIsIgnored) {
  Show(Pattern(20, 10, 1));
  control.presented.clear();
  // Calls the paint handler directly from a second thread. The join comes before the check, so the
  // list is not read while that thread might still write to it.
  std::thread other([&] { screen->WMPaint(Rect(0, 0, 100, 80)); });
  other.join();
  EXPECT_TRUE(control.presented.empty());
}

TEST_F(DisplayTest, TransparentColourLeavesTheScreenBehind) {
  const TColor key = RGB(255, 0, 255);
  TBitmap picture = Solid(20, 10, RGB(1, 200, 3));
  picture.Fill(Rect(0, 0, 10, 10), key);
  // Transparency is still off, so this paint puts the key colour on the window like any other
  // colour.
  Show(picture);
  control.Update();
  // The window held the previous composition; now everything but the key colour is copied.
  screen->FTransparent = true;
  screen->FTransparentColor = key;
  // Changing the background colour forces a full repaint, and the new colour at (50, 50) proves
  // that it took place. Without that, the unchanged pixel at (5, 5) would prove nothing.
  screen->SetColor(RGB(90, 90, 90));
  control.Update();
  EXPECT_EQ(control.Surface().Pixel(5, 5), key) << "unchanged under the transparent part";
  EXPECT_EQ(control.Surface().Pixel(15, 5), RGB(1, 200, 3));
  EXPECT_EQ(control.Surface().Pixel(50, 50), RGB(90, 90, 90));
}

TEST_F(DisplayTest, ClearForgetsThePictureUnlessBusy) {
  Show(Pattern(20, 10, 1));
  // A locked frame bitmap makes Clear do nothing, neither waiting nor failing, so the caller has
  // to call it again after the unlock.
  screen->FrameBitmap().Lock();
  screen->Clear();
  EXPECT_FALSE(screen->FrameBitmap().Empty()) << "the frame bitmap is in use";
  screen->FrameBitmap().Unlock();

  screen->SetManual(true);
  Show(Pattern(20, 10, 2));
  screen->Clear();
  EXPECT_FALSE(screen->FrameBitmap().Empty()) << "a transition runs";
  screen->Stop();

  screen->Clear();
  EXPECT_TRUE(screen->FrameBitmap().Empty());
  control.Update();
  EXPECT_TRUE(screen->ScreenBitmap().SamePixels(Solid(100, 80, kBack)));
}

TEST_F(DisplayTest, EraseAndMouseMessages) {
  // True reports the erase as handled, which leaves the background to the paint.
  EXPECT_TRUE(control.EraseBackground());
  std::vector<std::string> log;
  screen->OnMouseEnter = [&](TCustomDaskelscreen&) { log.push_back("enter"); };
  screen->OnMouseLeave = [&](TCustomDaskelscreen&) { log.push_back("leave"); };
  control.MouseEnter();
  control.MouseLeave();
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
}

}  // namespace
}  // namespace imagesaver::testing
