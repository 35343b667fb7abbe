#pragma once
// The main thread of a native saver: a monotonic clock, timers that fire
// on the main thread like message timers, frame threads whose synchronous
// calls the main thread serves, and the loop that waits in poll() for
// whichever comes first: a due timer, a queued call, a watched file
// descriptor (the X server's connection) or a signal that asks the program
// to end.
#include <signal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/Clock.h"
#include "host/Timer.h"
#include "platform/posix/PosixThreads.h"

namespace imagesaver::posix {

class PosixMainLoop : public IClock, public ITimerFactory, public PosixThreads {
 public:
  // On the main thread.
  PosixMainLoop();
  ~PosixMainLoop() override;
  PosixMainLoop(const PosixMainLoop&) = delete;
  PosixMainLoop& operator=(const PosixMainLoop&) = delete;

  std::uint32_t GetTickCount() override;
  void Sleep(std::uint32_t ms) override;
  std::unique_ptr<ITimer> CreateTimer() override;

  // onReadable runs on the main thread when fd has data.
  void Watch(int fd, std::function<void()> onReadable);
  // The signals (whichever thread they hit) reach onSignal on the main
  // thread, from the loop, so the program ends the way its own input ends
  // it. A signal ignored when the program started (nohup, a background job
  // of a shell) stays ignored. One loop at a time; the earlier handling
  // comes back with the loop.
  void HandleSignals(const std::vector<int>& signals, std::function<void(int)> onSignal);
  // Runs before every wait; work queued elsewhere (Xlib's own queue) is
  // handled there.
  void SetBeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }
  // Serves timers, calls and watched descriptors until Quit.
  void Run();
  void Quit() { quit_ = true; }

  class Timer;

 protected:
  void AfterProcessMessages() override;

 private:
  friend class Timer;
  // Fires the due timers; the milliseconds until the next one, -1 for none.
  int FireDue();
  void Remove(Timer* t);
  void Drain();

  void ServeSignals();

  int wake_[2] = {-1, -1};
  int signalPipe_[2] = {-1, -1};
  std::function<void(int)> onSignal_;
  std::vector<std::pair<int, struct sigaction>> previous_;
  std::vector<Timer*> timers_;
  struct Watched {
    int fd;
    std::function<void()> onReadable;
  };
  std::vector<Watched> watched_;
  std::function<void()> beforeWait_;
  bool quit_ = false;
};

}  // namespace imagesaver::posix
