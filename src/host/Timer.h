#pragma once
// Timers that fire on the main thread, like window-message timers: a tick is
// never delivered while another handler of the same thread runs.
#include <cstdint>
#include <functional>
#include <memory>

namespace imagesaver {

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Milliseconds between ticks; 0 never fires.
  virtual void SetInterval(std::uint32_t ms) = 0;
  virtual std::uint32_t Interval() const = 0;
  // Enabling (re)starts the period from now.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetOnTimer(std::function<void()> handler) = 0;
};

class ITimerFactory {
 public:
  virtual ~ITimerFactory() = default;
  // A new timer: disabled, interval 0, no handler.
  virtual std::unique_ptr<ITimer> CreateTimer() = 0;
};

}  // namespace imagesaver
