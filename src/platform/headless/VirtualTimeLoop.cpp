/*
 * Drives timers, scheduled callbacks and queued thread calls from one loop on the virtual clock.
 * While a frame thread runs, the loop waits for it and lets its sleeps move the clock; otherwise
 * it jumps straight to the next event.
 */
#include "platform/headless/VirtualTimeLoop.h"

#include <algorithm>

namespace imagesaver::headless {

namespace {
// Stays right across the wrap: 0xFFFFFFF0 against 0x10 differs by -32, so it counts as earlier.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }
}  // namespace

VirtualTimeLoop::VirtualTimeLoop(VirtualClock& clock, VirtualTimers& timers, HeadlessThreads& threads)
    : clock_(clock), timers_(timers), threads_(threads) {}

void VirtualTimeLoop::At(std::uint32_t at, std::function<void()> fn) {
  scheduled_.emplace(at, std::move(fn));
}

bool VirtualTimeLoop::Reached(std::uint32_t t) const { return !Before(clock_.GetTickCount(), t); }

void VirtualTimeLoop::RunScheduled() {
  while (!scheduled_.empty() && Reached(scheduled_.begin()->first)) {
    // Taken out of the map before it runs, so the callback may call At itself.
    auto fn = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    fn();
  }
}

bool VirtualTimeLoop::RunUntil(std::uint32_t until, std::chrono::milliseconds realLimit) {
  const auto serveQueued = [this] { threads_.RunUntil([] { return true; }); };
  // A stop requested before the run starts is dropped.
  stopRequested_ = false;
  for (;;) {
    serveQueued();
    RunScheduled();
    timers_.FireDue();
    if (stopRequested_) return true;
    if (threads_.RunningThreads() > 0) {
      // A transition runs: its thread moves the clock as it sleeps between
      // frames. Serve its calls until it ends, the clock passes until, or
      // something else falls due meanwhile.
      const bool answered = threads_.RunUntil(
          [&] {
            if (stopRequested_ || threads_.RunningThreads() == 0 || Before(until, clock_.GetTickCount()))
              return true;
            if (auto due = timers_.NextDue(); due && Reached(*due)) return true;
            return !scheduled_.empty() && Reached(scheduled_.begin()->first);
          },
          realLimit);
      if (!answered) return false;
      if (stopRequested_) return true;
      // If the thread has ended or something fell due, another round handles it.
      if (threads_.RunningThreads() > 0 && Before(until, clock_.GetTickCount())) break;
      continue;
    }
    if (Reached(until)) break;
    std::uint32_t next = until;
    if (auto due = timers_.NextDue(); due && Before(*due, next)) next = *due;
    if (!scheduled_.empty() && Before(scheduled_.begin()->first, next)) next = scheduled_.begin()->first;
    // With the clock at 100, a timer due at 140 and a callback at 120, this sets 120. After a jump
    // to until, one more round runs what is due exactly then.
    if (Before(clock_.GetTickCount(), next)) clock_.Set(next);
  }
  return true;
}

}  // namespace imagesaver::headless
