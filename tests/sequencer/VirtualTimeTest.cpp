// Main-thread timers on the virtual clock, and the loop that runs a
// headless saver's main thread: what fires when, in which order, and how a
// frame thread's sleeps move the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/VirtualTimeLoop.h"
#include "platform/headless/VirtualTimers.h"

namespace imagesaver::test {
namespace {

using headless::HeadlessThreads;
using headless::VirtualClock;
using headless::VirtualTimeLoop;
using headless::VirtualTimers;

// Everything shares one clock, and handlers note name and time in fired, so a single comparison
// checks which timers ran, when and in what order.
class VirtualTime : public ::testing::Test {
 protected:
  // The timer is enabled last, once its interval and handler are set. The caller must keep the
  // returned pointer, since a destroyed timer no longer fires.
  std::unique_ptr<ITimer> Timer(std::uint32_t interval, const std::string& name, bool enabled = true) {
    auto t = timers.CreateTimer();
    t->SetInterval(interval);
    t->SetOnTimer([this, name] { fired.push_back(name + "@" + std::to_string(clock.GetTickCount())); });
    t->SetEnabled(enabled);
    return t;
  }

  // The order of these members matters: timers and threads are built on the clock and the loop on
  // all three, and they are destroyed in reverse.
  VirtualClock clock;
  VirtualTimers timers{clock};
  HeadlessThreads threads{&clock};
  VirtualTimeLoop loop{clock, timers, threads};
  std::vector<std::string> fired;
};

TEST_F(VirtualTime, NewTimerIsDisabledWithIntervalZero) {
  auto t = timers.CreateTimer();
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(t->Interval(), 0u);
  EXPECT_FALSE(timers.NextDue().has_value());
}

TEST_F(VirtualTime, TimerFiresEveryPeriodOnceEnabled) {
  auto t = Timer(300, "a");
  ASSERT_TRUE(loop.RunUntil(1000));
  EXPECT_EQ(fired, (std::vector<std::string>{"a@300", "a@600", "a@900"}));
  // The clock ends at the time asked for, not at the last firing; the next one would be due at
  // 1200.
  EXPECT_EQ(clock.GetTickCount(), 1000u);
}

TEST_F(VirtualTime, DisabledOrZeroIntervalTimersNeverFire) {
  auto off = Timer(100, "off", false);
  // An interval of 0 switches a timer off even when it is enabled, so it has no due time either.
  auto zero = Timer(0, "zero");
  ASSERT_TRUE(loop.RunUntil(100000));
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(timers.NextDue().has_value());
}

TEST_F(VirtualTime, EnablingAgainRestartsThePeriod) {
  auto t = Timer(500, "a");
  ASSERT_TRUE(loop.RunUntil(400));
  // Enabling a timer that is already enabled starts its period anew: 400 + 500 = 900, and the
  // firing due at 500 is dropped.
  t->SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil(1000));
  EXPECT_EQ(fired, (std::vector<std::string>{"a@900"}));
}

TEST_F(VirtualTime, LateTimerFiresOnceAndCountsItsNextPeriodFromThen) {
  auto t = Timer(100, "a");
  // Advance moves the clock past 100, 200 and 300 without firing anything. FireDue then makes up
  // for all three with one call, and the next is due at 350 + 100 = 450.
  clock.Advance(350);
  EXPECT_EQ(timers.FireDue(), 1);
  EXPECT_EQ(timers.FireDue(), 0);
  EXPECT_EQ(timers.NextDue(), 450u);
}

TEST_F(VirtualTime, DueTimersFireEarliestFirst) {
  // Created in the opposite order to their due times, so firing in order of creation would fail.
  // Both show 300 because the clock had already jumped there.
  auto late = Timer(300, "late");
  auto early = Timer(200, "early");
  clock.Advance(300);
  EXPECT_EQ(timers.FireDue(), 2);
  EXPECT_EQ(fired, (std::vector<std::string>{"early@300", "late@300"}));
}

TEST_F(VirtualTime, HandlerMayDestroyItsOwnTimerOrAnotherDueOne) {
  std::unique_ptr<ITimer> first = timers.CreateTimer(), second = timers.CreateTimer();
  first->SetInterval(100);
  second->SetInterval(100);
  // Both timers are due at 100. The first handler destroys the second before its turn and then its
  // own timer while still running, and the loop must go on without touching either.
  first->SetOnTimer([&] {
    fired.push_back("first");
    second.reset();
    first.reset();
  });
  second->SetOnTimer([&] { fired.push_back("second"); });
  first->SetEnabled(true);
  second->SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil(1000));
  EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
}

TEST_F(VirtualTime, HandlerThatReArmsItselfWaitsForItsNextPeriod) {
  std::unique_ptr<ITimer> t = timers.CreateTimer();
  t->SetInterval(50);
  t->SetOnTimer([&] {
    fired.push_back(std::to_string(clock.GetTickCount()));
    t->SetEnabled(false);
    // The new interval counts from the firing itself: 50 + 200 = 250, then 450 and 650; 850 lies
    // past the end of the run.
    t->SetInterval(200);
    t->SetEnabled(true);
  });
  t->SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil(700));
  EXPECT_EQ(fired, (std::vector<std::string>{"50", "250", "450", "650"}));
}

TEST_F(VirtualTime, TimersOutlivingTheirFactoryAreInert) {
  // A factory of its own, so that it can be destroyed while the fixture's timers stay. The timer
  // still keeps its state and can be disabled and destroyed.
  auto own = std::make_unique<VirtualTimers>(clock);
  auto t = own->CreateTimer();
  t->SetInterval(10);
  t->SetEnabled(true);
  own.reset();
  t->SetEnabled(false);
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(t->Interval(), 10u);
  t.reset();
}

TEST_F(VirtualTime, ScheduledCallsAndTimersRunInTimeOrder) {
  auto t = Timer(250, "timer");
  loop.At(100, [&] { fired.push_back("at@" + std::to_string(clock.GetTickCount())); });
  loop.At(600, [&] { fired.push_back("at@" + std::to_string(clock.GetTickCount())); });
  ASSERT_TRUE(loop.RunUntil(700));
  // The timer's third firing would be at 750, after the end of the run.
  EXPECT_EQ(fired, (std::vector<std::string>{"at@100", "timer@250", "timer@500", "at@600"}));
}

TEST_F(VirtualTime, FrameThreadSleepsMoveTheClockAndItsCallsRunOnTheMainThread) {
  std::vector<std::uint32_t> steps;
  bool onMain = true;
  const auto main = std::this_thread::get_id();
  auto timer = Timer(1000, "tick");
  threads.StartThread(
      tpNormal,
      [&](IFrameThread& self) {
        for (int i = 0; i < 5; ++i) {
          // The step runs on the thread that called RunUntil, which is why it may touch the test's
          // own variables and why its id is compared with main.
          self.Synchronize([&] {
            steps.push_back(clock.GetTickCount());
            onMain = onMain && std::this_thread::get_id() == main;
          });
          // Each sleep moves the clock by 30, so the steps fall at 0 to 120. The fifth sleep
          // follows the last step, which puts the end of the thread at 150.
          clock.Sleep(30);
        }
      },
      [&] { fired.push_back("done@" + std::to_string(clock.GetTickCount())); });
  ASSERT_TRUE(loop.RunUntil(2000));
  EXPECT_EQ(steps, (std::vector<std::uint32_t>{0, 30, 60, 90, 120}));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(fired, (std::vector<std::string>{"done@150", "tick@1000", "tick@2000"}));
}

TEST_F(VirtualTime, RunStopsWhenAskedFromAHandler) {
  auto t = timers.CreateTimer();
  int ticks = 0;
  t->SetInterval(10);
  t->SetOnTimer([&] {
    if (++ticks == 3) loop.RequestStop();
  });
  t->SetEnabled(true);
  ASSERT_TRUE(loop.RunUntil(1000));
  EXPECT_EQ(ticks, 3);
  // The clock stays at the third firing, 3 * 10, and does not run on to 1000; a requested stop
  // still counts as a successful run.
  EXPECT_EQ(clock.GetTickCount(), 30u);
}

}  // namespace
}  // namespace imagesaver::test
