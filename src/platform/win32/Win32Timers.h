#pragma once
// Main-thread timers on window-message timers: ticks arrive through the
// thread's message loop.
#include "host/Timer.h"

namespace imagesaver::win32 {

class Win32Timers : public ITimerFactory {
 public:
  std::unique_ptr<ITimer> CreateTimer() override;
};

}  // namespace imagesaver::win32
