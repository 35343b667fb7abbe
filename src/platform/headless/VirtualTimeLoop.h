#pragma once
// The main thread of a headless saver, run on the virtual clock: timers fire
// when their virtual time comes, a frame thread's synchronous calls are
// served as they arrive (its sleeps move the clock), and idle time between
// events is skipped, so minutes of a show pass in moments.
#include <cstdint>
#include <functional>
#include <map>

#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/VirtualTimers.h"

namespace imagesaver::headless {

class VirtualTimeLoop {
 public:
  VirtualTimeLoop(VirtualClock& clock, VirtualTimers& timers, HeadlessThreads& threads);

  // Runs the loop until everything due at or before until (a tick count)
  // has happened: a transition running then goes on until it ends or its
  // thread's next sleep passes until (a frame call already queued at that
  // moment may still be served). Returns false when a frame thread stopped
  // answering for realLimit of real time.
  bool RunUntil(std::uint32_t until,
                std::chrono::milliseconds realLimit = std::chrono::seconds(60));
  bool RunFor(std::uint32_t ms, std::chrono::milliseconds realLimit = std::chrono::seconds(60)) {
    return RunUntil(clock_.GetTickCount() + ms, realLimit);
  }
  // Runs fn on the main thread once the clock has reached at (between two
  // events: a frame in progress is finished first).
  void At(std::uint32_t at, std::function<void()> fn);
  // From the main thread: the running RunUntil returns after the current event.
  void RequestStop() { stopRequested_ = true; }

 private:
  bool Reached(std::uint32_t t) const;
  void RunScheduled();

  VirtualClock& clock_;
  VirtualTimers& timers_;
  HeadlessThreads& threads_;
  std::multimap<std::uint32_t, std::function<void()>> scheduled_;
  bool stopRequested_ = false;
};

}  // namespace imagesaver::headless
