#pragma once
// The virtual clock and its main-thread timers, with a way to let time pass.
#include <cstdint>

#include "platform/headless/VirtualTimers.h"

namespace musictest {

struct MusicClock {
  imagesaver::headless::VirtualClock clock;
  imagesaver::headless::VirtualTimers timers{clock};

  // Moves the clock forward by ms, firing every tick due on the way.
  void Advance(std::uint32_t ms) {
    const std::uint32_t end = clock.GetTickCount() + ms;
    for (;;) {
      auto due = timers.NextDue();
      if (!due || static_cast<std::int32_t>(*due - end) > 0) break;
      if (static_cast<std::int32_t>(*due - clock.GetTickCount()) > 0) clock.Set(*due);
      timers.FireDue();
    }
    clock.Set(end);
  }
};

}  // namespace musictest
