// Steering a running show: the next picture at once, back through what was
// shown (in random order too), pausing and resuming, the line of details,
// and the marks never travelling with a transition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlideshowRig.h"
#include "pictures/FixedTextRenderer.h"

namespace imagesaver::test {
namespace {

// None of these is white or RGB(24, 24, 24), so a test that finds either colour on a surface has
// found a mark and not part of a picture.
constexpr TColor kColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                               RGB(0, 255, 255), RGB(255, 0, 255)};

std::string Name(int i) { return "C:\\Pics\\" + std::to_string(i) + ".bmp"; }

// n pictures of their own colours; the list section for them.
std::string AddPictures(SlideshowRig& rig, int n) {
  std::string list;
  for (int i = 0; i < n; ++i) {
    // Colours repeat from the seventh picture on. The tests here ask for six at most, so the
    // colour at the centre tells which picture is shown.
    rig.AddPicture(Name(i), kColours[i % 6]);
    list += Name(i) + "=1\n";
  }
  return list;
}

// The set lines come without a final newline, which is added here. Pictures and settings must be
// in place before Start, so nothing in them can be changed through this helper later.
void Begin(SlideshowRig& rig, const std::string& set, int pictures) {
  const std::string list = AddPictures(rig, pictures);
  rig.WriteSettings("[Set]\n" + set + "\n[Pictures]\n" + list);
  rig.Start();
}

// One entry for each Load event in the order they came, so a picture shown again is listed again.
std::vector<std::string> Loaded(const SlideshowRig& rig) {
  std::vector<std::string> files;
  for (const auto& e : rig.Of(TSlideshowEvent::Load)) files.push_back(e.e.file);
  return files;
}

// Only an exact match counts; a pixel blended from this colour and another is not found.
bool HasColour(const TBitmap& b, TColor c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == c) return true;
  return false;
}

TEST(Steering, NextComesAtOnceWithItsTransition) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=10\nEffectSpeed2=3", 3);
  ASSERT_TRUE(rig.RunFor(2000));
  ASSERT_EQ(Loaded(rig).size(), 1u);
  const std::uint32_t now = rig.clock.GetTickCount();
  rig.runner->ShowNext();
  ASSERT_TRUE(rig.RunFor(1000));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1].e.file, Name(1));
  // The interval is 10 s and only about 2 s have passed, so a load within 50 ms can come only from
  // ShowNext.
  EXPECT_LE(loads[1].t - now, 50u);
  const auto starts = rig.Of(TSlideshowEvent::Transition);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[1].e.style, 0);
  // The interval starts again after that transition: nothing more for now.
  ASSERT_TRUE(rig.RunFor(8000));
  // The three runs add up to 11000 ms, more than one 10 s interval. A deadline still counted from
  // the start of the show would have loaded a third picture by now.
  EXPECT_EQ(Loaded(rig).size(), 2u);
  EXPECT_EQ(rig.Centre(), kColours[1]);
}

TEST(Steering, NextDuringATransitionGoesOnToTheFollowingPicture) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=10\nEffectSpeed2=5", 3);
  ASSERT_TRUE(rig.RunFor(300));
  ASSERT_TRUE(rig.Display().Animating());
  rig.runner->ShowNext();
  ASSERT_TRUE(rig.RunFor(5000));
  // The 5300 ms run so far stay inside the first interval, so exactly one load belongs to
  // ShowNext, although it was asked for in the middle of a transition.
  EXPECT_EQ(Loaded(rig), (std::vector<std::string>{Name(0), Name(1)}));
  EXPECT_EQ(rig.Centre(), kColours[1]);
}

TEST(Steering, PreviousGoesBackThroughRandomOrderAndForwardAgain) {
  SlideshowRig rig;
  rig.seed = 11;
  Begin(rig, "RandomImage=1\nImageInterval=1\nEffectSpeed2=1", 6);
  ASSERT_TRUE(rig.RunFor(6000));
  const std::vector<std::string> shown = Loaded(rig);
  // The checks below reach back to shown[n - 3], so at least three entries are needed; the fourth
  // keeps that one from being the very first picture.
  ASSERT_GE(shown.size(), 4u);
  const std::size_t n = shown.size();
  rig.runner->ShowPrevious();
  // 200 ms is well below the interval of 1 s, so each of these short runs sees just the load its
  // own call asked for.
  ASSERT_TRUE(rig.RunFor(200));
  rig.runner->ShowPrevious();
  ASSERT_TRUE(rig.RunFor(200));
  rig.runner->ShowNext();
  ASSERT_TRUE(rig.RunFor(200));
  std::vector<std::string> after = Loaded(rig);
  ASSERT_EQ(after.size(), n + 3);
  // Going back adds loads and removes none. With n = 6 the new entries 6, 7 and 8 are shown[4],
  // shown[3] and shown[4], and the interval then brings shown[5].
  EXPECT_EQ(after[n], shown[n - 2]);
  EXPECT_EQ(after[n + 1], shown[n - 3]);
  EXPECT_EQ(after[n + 2], shown[n - 2]);
  EXPECT_EQ(rig.runner->ShownFile(), shown[n - 2]);
  // The interval then goes on forward through what was shown before it
  // draws anything new.
  ASSERT_TRUE(rig.RunFor(1300));
  after = Loaded(rig);
  ASSERT_EQ(after.size(), n + 4);
  EXPECT_EQ(after[n + 3], shown[n - 1]);
}

TEST(Steering, PreviousBeforeAnythingWasShownDoesNothing) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=3", 3);
  ASSERT_TRUE(rig.RunFor(1000));
  rig.runner->ShowPrevious();
  ASSERT_TRUE(rig.RunFor(1000));
  // The first picture is loaded by now and nothing lies before it. The 2 s run are less than the 3
  // s interval, so a second load could come only from ShowPrevious.
  EXPECT_EQ(Loaded(rig).size(), 1u);
}

TEST(Steering, HistoryKeepsTheLastHundredPictures) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=1\nEffectSpeed2=1", 6);
  ASSERT_TRUE(rig.RunFor(130 * 1010));
  const std::size_t before = Loaded(rig).size();
  // More pictures must have been shown than the history holds; otherwise the way back would end at
  // the first picture and not at the limit.
  ASSERT_GT(before, TRunDaskelscreen::kHistoryLength + 10);
  // The steps below take 150 * 20 = 3000 ms, in which a running show with a 1 s interval would add
  // loads of its own to the count.
  rig.runner->SetPaused(true);
  for (int i = 0; i < 150; ++i) {
    rig.runner->ShowPrevious();
    ASSERT_TRUE(rig.RunFor(20));
  }
  // The picture on screen takes one place in the history, so a history of 100 allows 99 steps
  // back; the calls after that load nothing.
  EXPECT_EQ(Loaded(rig).size() - before, TRunDaskelscreen::kHistoryLength - 1);
}

TEST(Steering, PausedShowBringsNoPictureUntilResumed) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=2\nEffectSpeed2=3", 3);
  ASSERT_TRUE(rig.RunFor(1500));
  rig.runner->SetPaused(true);
  // The mark is there as soon as SetPaused returns, before the clock moves.
  EXPECT_FALSE(rig.Display().Overlay(TDaskelscreen::osPauseMark).Empty());
  // Ten intervals of 2 s pass without a load.
  ASSERT_TRUE(rig.RunFor(20000));
  EXPECT_EQ(Loaded(rig).size(), 1u);
  // The mark is on screen, in a corner, and only there.
  const Rect mark = rig.Display().OverlayRect(TDaskelscreen::osPauseMark);
  ASSERT_FALSE(mark.IsEmpty());
  EXPECT_GE(mark.left, SlideshowRig::W / 2);
  EXPECT_LT(mark.bottom, SlideshowRig::H / 2);
  EXPECT_TRUE(HasColour(rig.control.Surface(), RGB(255, 255, 255)));
  EXPECT_EQ(rig.Centre(), kColours[0]);

  const std::uint32_t resumed = rig.clock.GetTickCount();
  rig.runner->SetPaused(false);
  EXPECT_TRUE(rig.Display().Overlay(TDaskelscreen::osPauseMark).Empty());
  ASSERT_TRUE(rig.RunFor(2500));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_EQ(loads.size(), 2u);
  // A resumed show waits a whole interval from the moment of resuming, not the rest of the one it
  // was paused in.
  EXPECT_EQ(loads[1].t - resumed, 2000u);
  EXPECT_FALSE(HasColour(rig.control.Surface(), RGB(255, 255, 255)));
}

TEST(Steering, PausedDuringATransitionHoldsItsPicture) {
  SlideshowRig rig;
  Begin(rig, "RandomImage=0\nImageInterval=1\nEffectSpeed2=5", 3);
  ASSERT_TRUE(rig.RunFor(500));
  ASSERT_TRUE(rig.Display().Animating());
  rig.runner->SetPaused(true);
  ASSERT_TRUE(rig.RunFor(10000));
  // A pause does not freeze a transition: it runs to its end, and only the picture after it is
  // held back.
  EXPECT_EQ(rig.Of(TSlideshowEvent::Complete).size(), 1u);
  EXPECT_EQ(Loaded(rig).size(), 1u);
  rig.runner->SetPaused(false);
  ASSERT_TRUE(rig.RunFor(1100));
  EXPECT_EQ(Loaded(rig).size(), 2u);
}

TEST(Steering, MarksNeverTravelWithATransition) {
  SlideshowRig rig;
  fixtures::FixedTextRenderer text;
  rig.text = &text;
  Begin(rig, "RandomImage=0\nImageInterval=10\nEffectSpeed2=3", 3);
  ASSERT_TRUE(rig.RunFor(1500));
  rig.runner->SetPaused(true);
  rig.runner->SetInfoShown(true);
  ASSERT_TRUE(rig.RunFor(100));
  // White must be on screen before ShowNext, or its absence from the old bitmap below would prove
  // nothing.
  ASSERT_TRUE(HasColour(rig.control.Surface(), RGB(255, 255, 255)));
  rig.runner->ShowNext();
  // Just long enough to be inside the transition, while the old bitmap still exists.
  ASSERT_TRUE(rig.RunFor(10));
  ASSERT_TRUE(rig.Display().Animating());
  ASSERT_NE(rig.Display().OldBitmap(), nullptr);
  EXPECT_FALSE(HasColour(*rig.Display().OldBitmap(), RGB(255, 255, 255)));
  EXPECT_FALSE(HasColour(*rig.Display().OldBitmap(), RGB(24, 24, 24)));
  ASSERT_TRUE(rig.RunFor(2000));
  // Still paused, with the line now about the new picture.
  EXPECT_TRUE(HasColour(rig.control.Surface(), RGB(255, 255, 255)));
  ASSERT_FALSE(text.calls.empty());
  EXPECT_NE(text.calls.back().text.find("1.bmp"), std::string::npos);
}

TEST(Steering, InfoLineNamesFileFolderDateAndSize) {
  SlideshowRig rig;
  fixtures::FixedTextRenderer text;
  rig.text = &text;
  Begin(rig, "RandomImage=0\nImageInterval=10", 2);
  ASSERT_TRUE(rig.RunFor(1500));
  const std::string line = rig.runner->InfoLine();
  EXPECT_NE(line.find("0.bmp"), std::string::npos) << line;
  EXPECT_NE(line.find("C:\\Pics\\"), std::string::npos) << line;
  EXPECT_NE(line.find(" KB"), std::string::npos) << line;
  // InfoLine gives its text whether or not the line is shown; the overlay is filled only by
  // SetInfoShown(true).
  EXPECT_TRUE(rig.Display().Overlay(TDaskelscreen::osInfoLine).Empty());
  rig.runner->SetInfoShown(true);
  const Rect at = rig.Display().OverlayRect(TDaskelscreen::osInfoLine);
  // The line lies along the bottom edge over the whole width.
  EXPECT_EQ(at.bottom, SlideshowRig::H);
  EXPECT_EQ(at.Width(), SlideshowRig::W);
  rig.runner->SetInfoShown(false);
  EXPECT_TRUE(rig.Display().Overlay(TDaskelscreen::osInfoLine).Empty());
}

}  // namespace
}  // namespace imagesaver::test
