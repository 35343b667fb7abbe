/*
 * Gives each timer object a system timer without a window, whose ticks run when the thread
 * dispatches messages. The system's callback brings only an id, so a shared map leads from running
 * ids to their objects; arming and killing keep it in step.
 */
#include "platform/win32/Win32Timers.h"

#include <windows.h>

#include <map>

namespace imagesaver::win32 {
namespace {

class Win32Timer;
std::map<UINT_PTR, Win32Timer*>& Running() {
  static std::map<UINT_PTR, Win32Timer*> timers;
  return timers;
}

class Win32Timer : public ITimer {
 public:
  ~Win32Timer() override { Kill(); }
  void SetInterval(std::uint32_t ms) override {
    interval_ = ms;
    Rearm();
  }
  std::uint32_t Interval() const override { return interval_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    Rearm();
  }
  bool Enabled() const override { return enabled_; }
  void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Running().find(id);
    // KillTimer does not remove ticks already queued, so one can arrive for a timer that is gone.
    if (it == Running().end()) return;
    // The handler may destroy this timer.
    std::function<void()> handler = it->second->handler_;
    if (handler) handler();
  }

 private:
  void Kill() {
    if (id_) {
      KillTimer(nullptr, id_);
      Running().erase(id_);
      id_ = 0;
    }
  }
  void Rearm() {
    // Any change restarts the wait from zero. An interval of 0 stops the ticks but leaves enabled_
    // as it was.
    Kill();
    if (enabled_ && interval_ > 0) {
      id_ = SetTimer(nullptr, 0, interval_, &Tick);
      if (id_) Running()[id_] = this;
    }
  }

  std::uint32_t interval_ = 0;
  bool enabled_ = false;
  UINT_PTR id_ = 0;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<ITimer> Win32Timers::CreateTimer() { return std::make_unique<Win32Timer>(); }

}  // namespace imagesaver::win32
