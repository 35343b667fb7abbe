// The threaded frame loop: a real thread that paces, every step run on the
// main thread, and waits that keep serving the thread's calls.
#include <thread>
#include <vector>

#include "display/DisplayFixture.h"

namespace imagesaver::testing {
namespace {

// The fixture sets threaded mode and a 30 ms delay before each test body runs; a test that needs
// another pace sets it again before Show. Time comes from the fixture's clock, so the expected
// start times are exact numbers.
class DisplayThreadTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    screen->SetThreaded(true);
    screen->SetDelay(30);
  }
  bool RunUntilIdle() {
    // Both conditions are needed. A transition held by Manual has no thread left but still counts
    // as animating, so that alone is not idle.
    return threads.RunUntil([&] { return !screen->Animating() && threads.RunningThreads() == 0; });
  }
  // Back to progress 0 between runs, so preparing draws no frame.
  void ResetProgress() {
    screen->SetManual(true);
    screen->SetManual(false);
  }
};

TEST_F(DisplayThreadTest, StepsRunOnTheMainThreadAtTheDelay) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> progress;
  std::vector<std::uint32_t> starts;
  int completions = 0, offMain = 0;
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    if (std::this_thread::get_id() != mainThread) ++offMain;
    progress.push_back(s.Progress());
    starts.push_back(clock.GetTickCount());
  };
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  // The last argument is the step in progress: 25 gives the four frames 25, 50, 75 and 100.
  Show(Pattern(20, 10, 1), 5, 25);
  EXPECT_TRUE(screen->Animating()) << "threaded, Execute returns at once";
  // No step can have run yet, because steps run on this thread and it has not begun to wait;
  // RunUntil is what lets them through.
  EXPECT_TRUE(progress.empty());
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
  // The first frame starts without a wait, and each later one starts a delay after the one before:
  // 0, then 30, 60 and 90.
  EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 30, 60, 90}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(screen->OldBitmap(), nullptr);
}

TEST_F(DisplayThreadTest, ASlowStepIsFollowedAtOnce) {
  // slowFrame counts from 0. In the first row the steps start at 0 and 30, the second one ends at
  // 30 + 50 = 80, past its delay, so the third starts at 80 with no wait and the fourth at 110.
  const struct { int delay; int slowFrame; std::vector<std::uint32_t> starts; } cases[] = {
      {30, 1, {0, 30, 80, 110}},  // the second step takes 50 ms
      {30, 0, {0, 30, 60, 90}},   // 30 ms is not slower than the delay
      {0, -1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ResetProgress();
    clock.Set(0);
    screen->SetDelay(static_cast<std::uint16_t>(c.delay));
    std::vector<std::uint32_t> starts;
    screen->OnProgress = [&](TCustomDaskelscreen&) {
      starts.push_back(clock.GetTickCount());
      // The size already counts the current frame, hence the + 1. With slowFrame -1 the sum is 0,
      // which no size after a push_back equals, so the clock is not advanced here.
      if (static_cast<int>(starts.size()) == c.slowFrame + 1) clock.Advance(c.slowFrame == 0 ? 30 : 50);
    };
    Show(Pattern(20, 10, 1), 5, 25);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(starts, c.starts) << "delay " << c.delay << " slow frame " << c.slowFrame;
  }
}

TEST_F(DisplayThreadTest, StopWaitsForTheThreadWithoutOnComplete) {
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  Show(Pattern(20, 10, 1), 5, 10);
  // Stopping has to hit a transition that is under way, so wait for at least 40 of 100 before
  // taking the progress and frame to compare with.
  ASSERT_TRUE(threads.RunUntil([&] { return screen->Progress() >= 40; }));
  const int reached = screen->Progress();
  const TBitmap frame = screen->FrameBitmap();
  screen->Stop();
  EXPECT_FALSE(screen->Animating());
  EXPECT_EQ(threads.RunningThreads(), 0) << "Stop returns after the thread has ended";
  EXPECT_EQ(screen->Progress(), reached);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(frame));
  // A second Stop finds nothing to end and must change nothing. The wait after it gives a late
  // step or completion the chance to show up before the last checks.
  screen->Stop();
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(screen->Progress(), reached);
}

TEST_F(DisplayThreadTest, StopFromInsideOnProgressDoesNotDeadlock) {
  int completions = 0, frames = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    ++frames;
    // This runs inside a step on the main thread, so a Stop that simply waited for the thread
    // could wait for one that is itself waiting for this step to return.
    if (s.Progress() == 30) s.Stop();
  };
  Show(Pattern(20, 10, 1), 5, 10);
  ASSERT_TRUE(RunUntilIdle());
  // Steps of 10 reach 30 on the third frame, and no frame may follow it.
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(screen->Progress(), 30);
  EXPECT_EQ(screen->OldBitmap(), nullptr);
}

TEST_F(DisplayThreadTest, ManualHoldsAfterTheCurrentFrameAndResumes) {
  std::vector<int> progress;
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    progress.push_back(s.Progress());
    if (s.Progress() == 40) s.SetManual(true);
  };
  Show(Pattern(20, 10, 1), 5, 20);
  // RunUntilIdle would not do here: the held transition stays animating, so only the end of the
  // thread can be waited for.
  ASSERT_TRUE(threads.RunUntil([&] { return threads.RunningThreads() == 0; }));
  EXPECT_EQ(progress, (std::vector<int>{20, 40}));
  EXPECT_TRUE(screen->Animating());
  EXPECT_EQ(completions, 0);

  // Clearing Manual goes on from the held progress: the next frame is 60, and neither 20 nor 40 is
  // drawn again.
  screen->SetManual(false);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_EQ(completions, 1);
}

TEST_F(DisplayThreadTest, ManualSetAndClearedBetweenStepsKeepsOneLoop) {
  std::vector<int> progress;
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  screen->OnProgress = [&](TCustomDaskelscreen& s) {
    progress.push_back(s.Progress());
    if (s.Progress() == 40) {
      // Both calls come within one step, before the running loop can act on the first. A second
      // loop started by the clearing would show as extra entries in progress or a second
      // completion.
      s.SetManual(true);
      s.SetManual(false);
    }
  };
  Show(Pattern(20, 10, 1), 5, 20);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_EQ(completions, 1);
}

TEST_F(DisplayThreadTest, ExecuteFromOnCompleteStartsTheNextTransition) {
  int completions = 0;
  const TBitmap second = Pattern(20, 10, 7);
  screen->OnComplete = [&](TCustomDaskelscreen& s) {
    // Only the first completion starts another transition; without the count each one would start
    // the next and the wait would not end.
    if (++completions == 1) {
      s.SetPicture(PictureOf(second));
      s.Execute();
    }
  };
  Show(Pattern(20, 10, 1), 5, 25);
  ASSERT_TRUE(RunUntilIdle());
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(screen->FrameBitmap().SamePixels(second));
}

TEST_F(DisplayThreadTest, TheThreadRunsAtTheChosenPriority) {
  // The priority has to be set before Show, which starts the thread.
  screen->SetThreadPriority(tpHigher);
  Show(Pattern(20, 10, 1), 5, 50);
  ASSERT_TRUE(RunUntilIdle());
  ASSERT_FALSE(threads.StartedPriorities().empty());
  EXPECT_EQ(threads.StartedPriorities().back(), tpHigher);
}

TEST_F(DisplayThreadTest, DestroyingARunningComponentEndsItsThread) {
  int completions = 0;
  screen->OnComplete = [&](TCustomDaskelscreen&) { ++completions; };
  Show(Pattern(20, 10, 1), 5, 5);
  ASSERT_TRUE(threads.RunUntil([&] { return screen->Progress() >= 20; }));
  // From here on screen is null, so RunUntilIdle, which reads it, can't be used; the thread must
  // be gone when the destructor returns.
  screen.reset();
  EXPECT_EQ(threads.RunningThreads(), 0);
  EXPECT_EQ(completions, 0);
}

TEST_F(DisplayThreadTest, StopAndRestartManyTimes) {
  int completions = 0, unfinishedCompletions = 0, finishedBeforeStop = 0;
  screen->OnComplete = [&](TCustomDaskelscreen& s) {
    ++completions;
    if (s.Progress() != 100) ++unfinishedCompletions;
  };
  screen->SetDelay(0);
  for (int i = 0; i < 50; ++i) {
    // A step of 7 does not divide 100: fourteen steps reach 98, so the last one has to be cut to
    // end at exactly 100, which OnComplete checks.
    Show(Pattern(20, 10, i), 5, 7);
    // Sometimes let frames run; the loop may even reach the end first.
    if (i % 3 == 0) threads.RunUntil([&] { return screen->Progress() >= 30 || !screen->Animating(); });
    // Count this before Stop, since after it Animating is false whether or not the transition had
    // finished.
    if (!screen->Animating()) ++finishedBeforeStop;
    screen->Stop();
    EXPECT_FALSE(screen->Animating());
    EXPECT_EQ(threads.RunningThreads(), 0);
  }
  Show(Pattern(20, 10, 99), 5, 7);
  ASSERT_TRUE(RunUntilIdle());
  // The + 1 is the final Show, which is left to run to its end.
  EXPECT_EQ(completions, finishedBeforeStop + 1) << "a stopped transition never completes";
  EXPECT_EQ(unfinishedCompletions, 0);
}

}  // namespace
}  // namespace imagesaver::testing
