// The display component's state, its transitions and its in-line frame loop.
#include <stdexcept>
#include <string>
#include <vector>

#include "display/DisplayFixture.h"

namespace imagesaver::testing {
namespace {

TEST_F(DisplayTest, StartsWithTheDocumentedValues) {
  // Uses a control and component of its own, because SetUp has already changed several defaults on
  // the shared one.
  headless::HeadlessControl other;
  TDaskelscreen fresh(other, clock, threads);
  EXPECT_TRUE(fresh.AutoSize());
  EXPECT_EQ(fresh.BgMode(), bmTiled);
  EXPECT_FALSE(fresh.Center());
  EXPECT_EQ(fresh.Delay(), 30);
  EXPECT_FALSE(fresh.Manual());
  EXPECT_FALSE(fresh.Reverse());
  EXPECT_FALSE(fresh.Stretch());
  EXPECT_FALSE(fresh.StretchFine());
  EXPECT_EQ(fresh.Step(), 4);
  EXPECT_EQ(fresh.Style(), 101);
  EXPECT_TRUE(fresh.Threaded());
  EXPECT_EQ(fresh.ThreadPriority(), tpNormal);
  EXPECT_EQ(fresh.Progress(), 0);
  EXPECT_FALSE(fresh.Animating());
  EXPECT_EQ(fresh.About(), nullptr);
  // The component itself gives the control this size when it is created.
  EXPECT_EQ(other.ClientWidth(), 100);
  EXPECT_EQ(other.ClientHeight(), 100);
  EXPECT_TRUE(fresh.FrameBitmap().Empty());
  EXPECT_FALSE(fresh.Picture().HasGraphic());
  // The loaders' options.
  EXPECT_EQ(fresh.FContentRect, Rect(0, 0, 0, 0));
  EXPECT_TRUE(fresh.FPrepareLoaded);
  EXPECT_FALSE(fresh.FFitToScreen);
  EXPECT_FALSE(fresh.FEnlargeSmall);
  EXPECT_FALSE(fresh.FPreviousPicture.HasGraphic());
  EXPECT_FALSE(fresh.FPadToClient);
  EXPECT_TRUE(fresh.FCaption.empty());
  EXPECT_EQ(fresh.FCaptionPosition, 0);
  EXPECT_EQ(fresh.FCaptionLeft, 0);
  EXPECT_EQ(fresh.FCaptionTop, 0);
  EXPECT_FALSE(fresh.FRandomPlace);
  EXPECT_FALSE(fresh.FTransparent);
  EXPECT_EQ(fresh.FTransparentColor, 0u);
  EXPECT_EQ(fresh.FBackImageMode, biColor);
  EXPECT_FALSE(fresh.FBackImage.HasGraphic());
}

// Values outside 1 to 100 go to the nearer end. The lower limit matters to the frame loop: with a
// step of 0 the progress would never reach its end.
TEST_F(DisplayTest, StepIsKeptBetweenOneAndHundred) {
  const struct { int written, stored; } cases[] = {
      {0, 1}, {1, 1}, {3, 3}, {99, 99}, {100, 100}, {101, 100}, {250, 100}, {-5, 1}};
  for (const auto& c : cases) {
    screen->SetStep(c.written);
    EXPECT_EQ(screen->Step(), c.stored) << "written " << c.written;
  }
}

TEST_F(DisplayTest, AutoSizeFitsTheControlToThePicture) {
  screen->SetAutoSize(true);
  screen->SetPicture(PictureOf(Solid(33, 21, 0)));
  EXPECT_EQ(control.ClientWidth(), 33);
  EXPECT_EQ(control.ClientHeight(), 21);

  // For an aligned control the size belongs to the parent's layout, so the new picture is stored
  // and the size stays.
  control.SetAligned(true);
  screen->SetPicture(PictureOf(Solid(50, 60, 0)));
  EXPECT_EQ(control.ClientWidth(), 33) << "an aligned control is sized by its parent";

  control.SetAligned(false);
  screen->SetAutoSize(false);
  screen->SetPicture(PictureOf(Solid(70, 10, 0)));
  EXPECT_EQ(control.ClientWidth(), 33);
  // Switching automatic size on applies it at once to the picture already held, without waiting
  // for the next one.
  screen->SetAutoSize(true);
  EXPECT_EQ(control.ClientWidth(), 70);
  EXPECT_EQ(control.ClientHeight(), 10);
}

TEST_F(DisplayTest, PictureChangesFireOnChangeButStartNothing) {
  int changes = 0;
  screen->OnChange = [&](TCustomDaskelscreen&) { ++changes; };
  screen->SetPicture(PictureOf(Solid(5, 5, 0)));
  screen->SetPicture(TPicture());
  EXPECT_FALSE(screen->Picture().HasGraphic()) << "an empty value clears the picture";
  // Assigning through the returned reference bypasses SetPicture, yet must still be noticed; it is
  // the third of the changes counted.
  screen->Picture().Assign(Solid(4, 4, 0));
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(screen->Animating());
}

// ---- progress arithmetic ---------------------------------------------------

TEST_F(DisplayTest, FramesFollowTheStepInEitherDirection) {
  // The last step is cut to the end of the range: 90 + 30 becomes 100, and 10 - 30 becomes 0. Each
  // run therefore ends with a frame exactly on 100 or 0.
  const struct {
    bool reverse;
    int step;
    std::vector<int> progress;  // every frame rendered
  } cases[] = {
      {false, 25, {25, 50, 75, 100}},
      {false, 30, {30, 60, 90, 100}},
      {false, 100, {100}},
      {true, 30, {70, 40, 10, 0}},
      {true, 100, {0}},
      {true, 40, {60, 20, 0}},
  };
  for (const auto& c : cases) {
    // Each pass inherits the progress and direction of the one before, so both are set anew before
    // the handlers are attached.
    screen->SetManual(true);  // not animating: resets the progress to where a run starts
    screen->SetReverse(c.reverse);
    screen->SetManual(false);
    std::vector<int> seen;
    int completions = 0;
    screen->OnProgress = [&](TCustomDaskelscreen& s) { seen.push_back(s.Progress()); };
    screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
    Show(Pattern(20, 10, c.step), 5, c.step);
    EXPECT_EQ(seen, c.progress) << "reverse " << c.reverse << " step " << c.step;
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(screen->Animating());
    // The two working bitmaps belong to the transition and are gone once it completes.
    EXPECT_EQ(screen->OldBitmap(), nullptr);
    EXPECT_EQ(screen->NewBitmap(), nullptr);
  }
}

TEST_F(DisplayTest, StepThreeReachesNinetyNineThenHundred) {
  std::vector<int> seen;
  screen->OnProgress = [&](TCustomDaskelscreen& s) { seen.push_back(s.Progress()); };
  Show(Pattern(20, 10, 1), 5, 3);
  // 33 steps of 3 reach 99; the next would be 102 and is cut to 100, giving a 34th frame.
  ASSERT_EQ(seen.size(), 34u);
  EXPECT_EQ(seen[32], 99);
  EXPECT_EQ(seen[33], 100);
}

TEST_F(DisplayTest, ForwardEndsOnTheIncomingPictureReverseOnTheOutgoing) {
  const TBitmap first = Pattern(20, 10, 3), second = Pattern(20, 10, 9);
  // Besides being checked itself, this picture becomes the outgoing one of the reverse run below.
  Show(first);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(first));
  screen->SetReverse(true);
  Show(second);
  // Progress 0 means that nothing of the incoming picture is revealed, so a run that counts down
  // to it shows the old picture again.
  EXPECT_EQ(screen->Progress(), 0);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(first)) << "a reverse run ends on the outgoing picture";
}

TEST_F(DisplayTest, StyleZeroEndsInOneFrameEitherWay) {
  const struct { bool reverse; bool previousReverse; } cases[] = {
      {false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& c : cases) {
    screen->SetReverse(c.previousReverse);
    // Leaves the progress at 100 or 0. The four cases then start style 0 from either end, and an
    // extra frame from resetting the progress would show in the count.
    Show(Pattern(16, 12, 1));  // leaves the progress where that direction ends
    screen->SetReverse(c.reverse);
    int frames = 0, completions = 0;
    screen->OnProgress = [&](TCustomDaskelscreen&) { ++frames; };
    screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
    const TBitmap incoming = Pattern(16, 12, 40);
    // Step 4 would need 25 frames in a stepped run, so a single frame shows that style 0 ignores
    // the step. It ends on the incoming picture even in reverse.
    Show(incoming, 0, 4);
    EXPECT_EQ(frames, 1) << "reverse " << c.reverse << " after reverse " << c.previousReverse;
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(screen->Animating());
    EXPECT_TRUE(screen->FrameBitmap().SamePixels(incoming));
    // The handlers refer to counters local to this pass, and the next pass calls Show before it
    // installs new ones.
    screen->OnProgress = nullptr;
    screen->OnComplete = nullptr;
  }
}

TEST_F(DisplayTest, CustomDrawReplacesStyleZeroAndTheLoopCarriesOn) {
  int custom = 0, frames = 0;
  // With a handler set, style 0 no longer jumps to the end: step 50 gives frames at 50 and 100,
  // and the handler is called for both.
  screen->OnCustomDraw = [&](TCustomDaskelscreen&, TBitmap& picture, TBitmap& frame) { ++custom; };
  screen->OnProgress = [&](TCustomDaskelscreen&) { ++frames; };
  Show(Pattern(8, 8, 2), 0, 50);
  EXPECT_EQ(frames, 2) << "the custom drawing leaves the progress to the loop";
  EXPECT_EQ(custom, 2);
}

TEST_F(DisplayTest, RendererEventsSeeTheIncomingPictureAndTheFrame) {
  const TBitmap incoming = Pattern(12, 6, 5);
  int before = 0, after = 0;
  screen->OnBeforeNewFrame = [&](TCustomDaskelscreen& s, TBitmap& picture, TBitmap& frame) {
    ++before;
    EXPECT_TRUE(picture.SamePixels(incoming));
    // Compares addresses: the handler gets the component's own frame bitmap, not a copy, so
    // drawing on it changes the frame.
    EXPECT_EQ(&frame, &s.FrameBitmap());
  };
  screen->OnAfterNewFrame = [&](TCustomDaskelscreen&, TBitmap&, TBitmap&) { ++after; };
  Show(incoming, 5, 50);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
}

// ---- starting, stopping, holding -------------------------------------------

TEST_F(DisplayTest, ExecuteWithoutAPictureDoesNothing) {
  int events = 0;
  screen->OnProgress = [&](TCustomDaskelscreen&) { ++events; };
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++events; };
  // No picture has been set, so there is no transition to prepare and neither event may fire.
  screen->Execute();
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(screen->FrameBitmap().Empty());
}

TEST_F(DisplayTest, ExecuteWhileAnimatingDoesNothing) {
  screen->SetManual(true);
  screen->SetPicture(PictureOf(Pattern(10, 10, 1)));
  screen->Execute();
  ASSERT_TRUE(screen->Animating());
  // Remembered as a pointer: a restart would have to prepare another outgoing bitmap.
  const TBitmap* outgoing = screen->OldBitmap();
  screen->SetProgress(30);
  // The picture property may change during a run, but the run goes on with the picture it was
  // prepared from, so the frame stays 10 wide and not 14.
  screen->SetPicture(PictureOf(Pattern(14, 14, 2)));
  screen->Execute();
  EXPECT_EQ(screen->OldBitmap(), outgoing);
  EXPECT_EQ(screen->Progress(), 30);
  EXPECT_EQ(screen->FrameBitmap().Width(), 10);
}

TEST_F(DisplayTest, StopLeavesTheFrameReachedWithoutOnComplete) {
  TBitmap atForty;
  int completions = 0, stopsDone = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    if (s.Progress() == 40) {
      // The frame is copied before Stop, so the later comparison shows that stopping itself drew
      // nothing.
      atForty = s.FrameBitmap();
      // Stop is called from inside a frame of the loop it ends. The loop must notice this after
      // the handler returns and render no frame for 50.
      s.Stop();
      ++stopsDone;
    }
  };
  Show(Pattern(30, 20, 4), 5, 10);
  EXPECT_EQ(stopsDone, 1) << "no frame after the stop";
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(screen->Progress(), 40);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(atForty));
  EXPECT_EQ(screen->OldBitmap(), nullptr);

  screen->OnProgress = nullptr;
  // A second Stop must be harmless: no event and no change to the frame.
  screen->Stop();  // nothing runs: nothing happens
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(atForty));
}

TEST_F(DisplayTest, StopFromAMessageEndsTheInlineLoop) {
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    // The message runs when the loop pumps messages between frames, after the frame for 20 and
    // before the one for 30, so the progress stays at 20.
    if (s.Progress() == 20) threads.Post([&] { screen->Stop(); });
  };
  Show(Pattern(30, 20, 4), 5, 10);
  EXPECT_EQ(screen->Progress(), 20);
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(completions, 0);
}

TEST_F(DisplayTest, ManualModeHoldsTheTransitionForTheCaller) {
  // A reverse run starts at 100, so that is the value manual mode resets to.
  screen->SetReverse(true);
  screen->SetManual(true);
  EXPECT_EQ(screen->Progress(), 100) << "not animating: manual mode resets the progress";
  screen->SetReverse(false);
  // Manual mode has to be left and entered again, because changing the direction alone is not
  // shown to reset the progress.
  screen->SetManual(false);
  screen->SetManual(true);
  EXPECT_EQ(screen->Progress(), 0);

  std::vector<int> seen;
  int completions = 0;
  screen->OnProgress = [&](TCustomDaskelscreen& s) { seen.push_back(s.Progress()); };
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  // In manual mode Show returns after the preparation, with the transition still open.
  Show(Pattern(20, 10, 7), 5, 25);
  EXPECT_TRUE(screen->Animating()) << "prepared, no frame yet";
  EXPECT_TRUE(seen.empty());
  screen->SetProgress(60);
  // 250 is limited to 100. Reaching the end this way renders the frame but completes nothing,
  // since the loop that would finish the run is not active.
  screen->SetProgress(250);
  EXPECT_EQ(seen, (std::vector<int>{60, 100}));
  EXPECT_TRUE(screen->Animating()) << "a held transition ends only by Stop";
  screen->Stop();
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(completions, 0);
}

TEST_F(DisplayTest, ClearingManualResumesFromTheProgressReached) {
  std::vector<int> seen;
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    seen.push_back(s.Progress());
    // Entering manual mode inside a frame makes the in-line loop return with the transition still
    // held, so Show comes back after two frames.
    if (s.Progress() == 50) s.SetManual(true);
  };
  Show(Pattern(20, 10, 7), 5, 25);
  EXPECT_EQ(seen, (std::vector<int>{25, 50}));
  EXPECT_TRUE(screen->Animating());
  // The loop runs inside this call and goes on from 50, so the remaining frames and OnComplete are
  // over when it returns.
  screen->SetManual(false);
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(completions, 1);
}

TEST_F(DisplayTest, ExecuteFromOnCompleteStartsTheNextTransition) {
  int completions = 0;
  const TBitmap second = Pattern(20, 10, 30);
  screen->OnComplete = [&](TCustomDaskelscreen& s) {
    // OnComplete fires when the finished transition is already out of the way; otherwise Execute
    // would be ignored as a call during a run. The counter stops the chain after the second run,
    // which would otherwise start a third.
    if (++completions == 1) {
      s.SetPicture(PictureOf(second));
      s.Execute();
    }
  };
  Show(Pattern(20, 10, 1));
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(screen->Animating());
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(second));
}

TEST_F(DisplayTest, AnErrorInTheInlineLoopLeavesNoTransition) {
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    if (s.Progress() == 50) throw std::runtime_error("handler failed");
  };
  // The handler's exception passes through Execute to the caller, and the transition must be taken
  // down on the way. If it were still marked as running, the next Execute would do nothing.
  EXPECT_THROW(Show(Pattern(20, 10, 1), 5, 25), std::runtime_error);
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(screen->OldBitmap(), nullptr);
  EXPECT_EQ(screen->NewBitmap(), nullptr);
  // The throwing handler has to go, or the second run would fail at 50 as well.
  screen->OnProgress = nullptr;
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  Show(Pattern(20, 10, 2), 5, 25);
  EXPECT_EQ(completions, 1) << "the next transition runs normally";
}

// ---- pacing of the in-line loop --------------------------------------------

TEST_F(DisplayTest, InlineFramesWaitMoreThanTheDelayWhilePumpingMessages) {
  // A frame is due once more than the delay has passed since the last one started, so delay 30
  // gives starts 31 apart and delay 0 gives 1. The slow frame starts at 31 and ends at 81; the
  // next follows at 82, and the one after at 82 + 31 = 113, with no catching up.
  const struct { int delay; int slowFrame; std::vector<std::uint32_t> starts; } cases[] = {
      // Each pass of the pump lets one millisecond pass.
      {30, -1, {0, 31, 62, 93}},
      {0, -1, {0, 1, 2, 3}},
      // The second frame takes 50 ms: the next one follows after one pass.
      {30, 1, {0, 31, 82, 113}},
  };
  for (const auto& c : cases) {
    screen->SetManual(true);  // back to progress 0, so preparing draws no frame
    screen->SetManual(false);
    clock.Set(0);
    screen->SetDelay(static_cast<std::uint16_t>(c.delay));
    std::vector<std::uint32_t> starts;
    screen->OnProgress = [&](TCustomDaskelscreen&) {
      starts.push_back(clock.GetTickCount());
      // slowFrame counts from 0. With -1 the sum is 0, which the size never equals here because
      // the start was just added.
      if (static_cast<int>(starts.size()) == c.slowFrame + 1) clock.Advance(50);
    };
    Show(Pattern(20, 10, 2), 5, 25);
    EXPECT_EQ(starts, c.starts) << "delay " << c.delay;
  }
}

TEST_F(DisplayTest, InlineLoopHandlesMessagesBetweenFrames) {
  std::vector<std::string> log;
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    log.push_back("frame " + std::to_string(s.Progress()));
    // The progress is copied into the message, as the message runs later than the frame that
    // posted it.
    threads.Post([&log, p = s.Progress()] { log.push_back("message " + std::to_string(p)); });
  };
  Show(Pattern(20, 10, 2), 5, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"frame 50", "message 50", "frame 100"}));
  // The last frame's message is still queued, since the loop does not pump after its final frame.
  // It is handled here while the log it refers to still exists.
  threads.ProcessMessages();
}

// ---- awkward sizes and inputs ----------------------------------------------

TEST_F(DisplayTest, OddSizesRunToTheEnd) {
  // Covers an empty client, a single pixel, pictures far larger than the client and a fit whose
  // height rounds to 0. Even with nothing visible, the run must count through its frames and
  // complete once.
  const struct { int cw, ch, pw, ph; bool center, stretch, fine; } cases[] = {
      {0, 0, 10, 10, false, false, false},  {0, 0, 10, 10, true, true, true},
      {100, 80, 1, 1, true, false, false},  {100, 80, 1, 1, false, true, false},
      {100, 80, 16000, 1, true, false, false}, {100, 80, 16000, 1, false, true, true},
      {100, 80, 300, 200, true, false, false}, {30, 1, 1, 300, false, true, true},
  };
  for (const auto& c : cases) {
    control.SetBounds(0, 0, c.cw, c.ch);
    screen->SetCenter(c.center);
    screen->SetStretch(c.stretch);
    screen->SetStretchFine(c.fine);
    int completions = 0;
    screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
    Show(Pattern(c.pw, c.ph, 3), 5, 20);
    control.Update();
    EXPECT_EQ(completions, 1) << c.cw << "x" << c.ch << " picture " << c.pw << "x" << c.ph;
    // Also holds when the client is empty, where both bitmaps have no pixels.
    EXPECT_TRUE(screen->ScreenBitmap().SamePixels(FullComposition()));
  }
}

TEST_F(DisplayTest, ResizingDuringATransitionKeepsTheCompositionWhole) {
  screen->SetCenter(true);
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    // First shrinks the control, then enlarges it beyond its first size, which exposes areas the
    // composition has never held. They must be filled although the wipe itself repaints just the
    // picture's part.
    if (s.Progress() == 40) control.SetBounds(3, 4, 60, 50);
    if (s.Progress() == 60) control.SetBounds(3, 4, 140, 90);
  };
  Show(Pattern(50, 40, 3), 5, 20);
  control.Update();
  // Follows the last size: (140 - 50) / 2 = 45 and (90 - 40) / 2 = 25. The control's own position
  // (3, 4) does not enter, so the rectangle is in client coordinates.
  EXPECT_EQ(screen->PictureRect(), Rect(45, 25, 95, 65));
  EXPECT_TRUE(screen->ScreenBitmap().SamePixels(FullComposition()));
  EXPECT_TRUE(control.Surface().SamePixels(FullComposition()));
}

}  // namespace
}  // namespace imagesaver::testing
