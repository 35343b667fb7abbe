#pragma once
// Main-thread timers on the virtual clock. Nothing fires by itself: the
// event loop asks when the next tick is due, moves the clock there and lets
// the due timers fire, so a run of many virtual minutes takes no real time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/Timer.h"
#include "platform/headless/VirtualClock.h"

namespace imagesaver::headless {

class VirtualTimers : public ITimerFactory {
 public:
  explicit VirtualTimers(VirtualClock& clock);
  ~VirtualTimers() override;
  VirtualTimers(const VirtualTimers&) = delete;
  VirtualTimers& operator=(const VirtualTimers&) = delete;

  std::unique_ptr<ITimer> CreateTimer() override;

  // The virtual time of the earliest pending tick, if any timer is armed.
  std::optional<std::uint32_t> NextDue() const;
  // Fires every timer whose tick is due at the clock's present time, earliest
  // first. Like message timers, a late timer fires once, not once per missed
  // period, and its next period starts when it fired. Returns the ticks fired.
  int FireDue();

  class Timer;

 private:
  friend class Timer;
  void Remove(Timer* t);

  VirtualClock& clock_;
  std::vector<Timer*> timers_;
};

}  // namespace imagesaver::headless
