// The native main loop's handling of the signals that end a saver: they
// reach the program on its main thread, from the loop, whichever thread
// they hit and whenever they come.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixMainLoop.h"

namespace imagesaver::posix {
namespace {

// The name ends up in the test's name through the generator of INSTANTIATE_TEST_SUITE_P, so it
// must be unique and hold only letters, digits and underscores.
struct SignalCase {
  const char* name;
  int signal;
};

// A test calls Take first and RunWithLimit after it. Both callbacks write the members below and
// quit the loop, so after Run returns the members tell whether the signal or the limit ended it.
class EndingSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  // Runs the loop until a signal has been served or the limit has passed.
  void RunWithLimit(PosixMainLoop& loop) {
    auto limit = loop.CreateTimer();
    limit->SetOnTimer([&] {
      timedOut = true;
      loop.Quit();
    });
    // A thousand times the interval of the raising timer below, so the limit ends a run only when
    // no signal was served. Without it such a run would never return.
    limit->SetInterval(10000);
    limit->SetEnabled(true);
    loop.Run();
  }
  void Take(PosixMainLoop& loop) {
    // All three signals are registered in every test, so served shows that the right number came
    // through, not just that some signal did.
    loop.HandleSignals({SIGTERM, SIGINT, SIGHUP}, [&](int signal) {
      served = signal;
      servedOnMain = std::this_thread::get_id() == main;
      loop.Quit();
    });
  }

  std::thread::id main = std::this_thread::get_id();
  // No signal has the number 0, so 0 means that none was served.
  int served = 0;
  bool servedOnMain = false;
  bool timedOut = false;
};

TEST_P(EndingSignal, RaisedInATimerIsServedByTheLoop) {
  PosixMainLoop loop;
  Take(loop);
  auto raiser = loop.CreateTimer();
  raiser->SetOnTimer([&] {
    // Switched off first, so that the signal is raised once even if the loop goes round again.
    raiser->SetEnabled(false);
    ::raise(GetParam().signal);
  });
  raiser->SetInterval(10);
  raiser->SetEnabled(true);
  RunWithLimit(loop);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(served, GetParam().signal);
  EXPECT_TRUE(servedOnMain);
}

TEST_P(EndingSignal, SentFromAnotherThreadWakesTheWaitingLoop) {
  PosixMainLoop loop;
  Take(loop);
  // The loop waits in poll() with nothing due but the limit.
  std::thread sender([signal = GetParam().signal] {
    // Gives the loop time to start waiting. The signal goes to the process with kill(), since
    // raise() would send it to this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), signal);
  });
  RunWithLimit(loop);
  sender.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(served, GetParam().signal);
  EXPECT_TRUE(servedOnMain);
}

TEST_P(EndingSignal, ArrivedBeforeTheLoopRunsIsServedWhenItDoes) {
  PosixMainLoop loop;
  Take(loop);
  ::raise(GetParam().signal);
  // raise() has returned, so a handler calling straight back would have set served by now.
  EXPECT_EQ(served, 0) << "served outside the loop";
  RunWithLimit(loop);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(served, GetParam().signal);
}

TEST_P(EndingSignal, IgnoredAtStartStaysIgnored) {
  const int signal = GetParam().signal;
  struct sigaction ignore {}, before {}, during {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(signal, &ignore, &before), 0);
  {
    // The inner block destroys the loop before the test puts the earlier handling back, so the
    // loop's own cleanup cannot undo that.
    PosixMainLoop loop;
    Take(loop);
    ::sigaction(signal, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
  }
  ::sigaction(signal, &before, nullptr);
}

TEST_P(EndingSignal, TheEarlierHandlingComesBackWithTheLoop) {
  const int signal = GetParam().signal;
  struct sigaction before {}, during {}, after {};
  ::sigaction(signal, nullptr, &before);
  {
    PosixMainLoop loop;
    Take(loop);
    ::sigaction(signal, nullptr, &during);
    // Without this check a loop that never changed the handling would pass the last one too.
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  ::sigaction(signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(MainLoop, EndingSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainLoopSignals, EachSignalThatArrivesIsServed) {
  PosixMainLoop loop;
  std::vector<int> served;
  loop.HandleSignals({SIGTERM, SIGHUP}, [&](int signal) {
    served.push_back(signal);
    // Quitting at the first signal could end the loop before the second is served.
    if (served.size() == 2) loop.Quit();
  });
  ::raise(SIGHUP);
  ::raise(SIGTERM);
  auto limit = loop.CreateTimer();
  limit->SetOnTimer([&] { loop.Quit(); });
  limit->SetInterval(10000);
  limit->SetEnabled(true);
  loop.Run();
  // The order is that of arrival, the reverse of the list given to HandleSignals.
  EXPECT_EQ(served, (std::vector<int>{SIGHUP, SIGTERM}));
}

}  // namespace
}  // namespace imagesaver::posix
