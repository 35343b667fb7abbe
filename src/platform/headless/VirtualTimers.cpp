#include "platform/headless/VirtualTimers.h"

#include <algorithm>
#include <functional>

namespace imagesaver::headless {

namespace {
// Tick counts wrap at 2^32; compare them by their signed distance.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }
}  // namespace

class VirtualTimers::Timer : public ITimer {
 public:
  explicit Timer(VirtualTimers* owner) : owner_(owner) {}
  ~Timer() override {
    if (owner_) owner_->Remove(this);
  }

  void SetInterval(std::uint32_t ms) override {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
  }
  std::uint32_t Interval() const override { return interval_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    Restart();
  }
  bool Enabled() const override { return enabled_; }
  void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

  bool Armed() const { return owner_ && enabled_ && interval_ > 0 && handler_ != nullptr; }
  std::uint32_t Due() const { return due_; }

  void Restart() {
    if (owner_) due_ = owner_->clock_.GetTickCount() + interval_;
  }
  void Detach() { owner_ = nullptr; }

  // The handler is copied first: it may replace itself or destroy the timer.
  void Fire() {
    Restart();
    if (running_) return;
    running_ = true;
    auto handler = handler_;
    bool* alive = alive_;
    bool flag = true;
    alive_ = &flag;
    handler();
    if (!flag) return;
    alive_ = alive;
    running_ = false;
  }
  void MarkDead() {
    if (alive_) *alive_ = false;
  }

 private:
  VirtualTimers* owner_;
  std::uint32_t interval_ = 0;
  bool enabled_ = false;
  std::uint32_t due_ = 0;
  bool running_ = false;
  bool* alive_ = nullptr;
  std::function<void()> handler_;
};

VirtualTimers::VirtualTimers(VirtualClock& clock) : clock_(clock) {}

VirtualTimers::~VirtualTimers() {
  for (Timer* t : timers_) t->Detach();
}

std::unique_ptr<ITimer> VirtualTimers::CreateTimer() {
  auto t = std::make_unique<Timer>(this);
  timers_.push_back(t.get());
  return t;
}

void VirtualTimers::Remove(Timer* t) {
  t->MarkDead();
  timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

std::optional<std::uint32_t> VirtualTimers::NextDue() const {
  std::optional<std::uint32_t> next;
  for (const Timer* t : timers_)
    if (t->Armed() && (!next || Before(t->Due(), *next))) next = t->Due();
  return next;
}

int VirtualTimers::FireDue() {
  const std::uint32_t now = clock_.GetTickCount();
  int fired = 0;
  // Timers created or re-armed by a handler wait for the next call, so one
  // call cannot loop forever on a handler that re-arms its own timer.
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->Armed() && !Before(now, t->Due())) due.push_back(t);
  std::stable_sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return Before(a->Due(), b->Due()); });
  for (Timer* t : due) {
    // An earlier handler may have destroyed, stopped or re-armed this one.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (!t->Armed() || Before(now, t->Due())) continue;
    t->Fire();
    ++fired;
  }
  return fired;
}

}  // namespace imagesaver::headless
