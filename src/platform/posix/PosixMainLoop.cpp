/*
 * Runs an event loop around poll, in which queued work, timers, watched descriptors and signals
 * take turns on the thread that calls Run. Two pipes interrupt the wait: the callback given to
 * SetWake writes to one, ForwardSignal to the other. FireDue runs the due timers and also tells
 * Run how long it may sleep. Timers belong to their callers and the loop keeps bare pointers, so
 * each side tells the other when it goes away.
 */
#include "platform/posix/PosixMainLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace imagesaver::posix {
namespace {
// Tick counts wrap at 2^32; compare them by their signed distance.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

// The write end of the loop's signal pipe; -1 when no loop takes signals.
volatile std::sig_atomic_t gSignalWrite = -1;

// Runs in signal context, where little more than write is allowed, so it only passes the number
// on. errno is put back because the interrupted code may be about to read it.
extern "C" void ForwardSignal(int signal) {
  const int saved = errno;
  const int fd = gSignalWrite;
  if (fd >= 0) {
    const unsigned char b = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}
}  // namespace

class PosixMainLoop::Timer : public ITimer {
 public:
  explicit Timer(PosixMainLoop* owner) : owner_(owner) {}
  ~Timer() override {
    // Tells a Fire still on the stack that its timer is gone.
    if (alive_) *alive_ = false;
    if (owner_) owner_->Remove(this);
  }
  void SetInterval(std::uint32_t ms) override {
    // Setting the same interval again leaves the running period alone, whereas SetEnabled starts a
    // new one each time.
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

  // A running handler may pump messages and so reach FireDue again; running_ keeps the timer from
  // firing inside itself.
  bool Armed() const { return owner_ && enabled_ && interval_ > 0 && handler_ != nullptr && !running_; }
  std::uint32_t Due() const { return due_; }
  void Restart() {
    if (owner_) due_ = owner_->GetTickCount() + interval_;
  }
  void Detach() { owner_ = nullptr; }
  // The handler may replace itself or destroy the timer.
  void Fire() {
    Restart();
    running_ = true;
    // Calls a copy, since replacing or destroying handler_ during the call would destroy the
    // function being run.
    auto handler = handler_;
    bool alive = true;
    alive_ = &alive;
    handler();
    // The timer no longer exists here, so no member may be touched.
    if (!alive) return;
    alive_ = nullptr;
    running_ = false;
  }

 private:
  PosixMainLoop* owner_;
  std::uint32_t interval_ = 0;
  std::uint32_t due_ = 0;
  bool enabled_ = false;
  bool running_ = false;
  bool* alive_ = nullptr;
  std::function<void()> handler_;
};

PosixMainLoop::PosixMainLoop() {
  // Non-blocking at both ends: Drain must stop at an empty pipe, and a wake must not hang on a
  // full one. After a failure the -1 is harmless to poll, which skips negative descriptors.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  const int writeEnd = wake_[1];
  SetWake([writeEnd] {
    if (writeEnd >= 0) {
      const char b = 1;
      [[maybe_unused]] ssize_t n = ::write(writeEnd, &b, 1);
    }
  });
}

PosixMainLoop::~PosixMainLoop() {
  if (!previous_.empty()) {
    // The old actions return before the pipe is closed, so ForwardSignal does not write to a
    // closed descriptor.
    for (const auto& [signal, action] : previous_) ::sigaction(signal, &action, nullptr);
    gSignalWrite = -1;
  }
  for (int fd : signalPipe_)
    if (fd >= 0) ::close(fd);
  SetWake(nullptr);
  // Timers may outlive the loop; once detached they no longer call Remove on it.
  for (Timer* t : timers_) t->Detach();
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

std::uint32_t PosixMainLoop::GetTickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Cut to 32 bits, the count wraps after about 49.7 days, so only differences between ticks mean
  // anything.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

void PosixMainLoop::Sleep(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the time left in ts, so a sleep broken by a signal goes on with the
  // remainder.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::unique_ptr<ITimer> PosixMainLoop::CreateTimer() {
  auto t = std::make_unique<Timer>(this);
  timers_.push_back(t.get());
  return t;
}

void PosixMainLoop::Remove(Timer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

void PosixMainLoop::Watch(int fd, std::function<void()> onReadable) {
  watched_.push_back(Watched{fd, std::move(onReadable)});
}

void PosixMainLoop::HandleSignals(const std::vector<int>& signals, std::function<void(int)> onSignal) {
  // The pipe is made and watched once; a later call replaces the handler for all signals.
  if (signalPipe_[0] < 0) {
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Watch(signalPipe_[0], [this] { ServeSignals(); });
  }
  onSignal_ = std::move(onSignal);
  // Set before the first action is installed, so that an early signal already finds the pipe.
  gSignalWrite = signalPipe_[1];
  for (int signal : signals) {
    struct sigaction old {};
    // A signal the process was started to ignore, as nohup does with SIGHUP, stays ignored.
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, &old) == 0) previous_.emplace_back(signal, old);
  }
}

// Runs as an ordinary callback of the loop, so the handler is free of the limits of signal
// context. Each byte read is one signal number.
void PosixMainLoop::ServeSignals() {
  unsigned char buffer[64];
  ssize_t n;
  while ((n = ::read(signalPipe_[0], buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i)
      if (onSignal_) onSignal_(buffer[i]);
}

int PosixMainLoop::FireDue() {
  const std::uint32_t now = GetTickCount();
  // A late timer fires once, and its next period starts when it fired.
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->Armed() && !Before(now, t->Due())) due.push_back(t);
  std::sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return Before(a->Due(), b->Due()); });
  for (Timer* t : due) {
    // An earlier handler may have destroyed or disarmed it.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end() || !t->Armed()) continue;
    t->Fire();
  }
  // -1 lets poll wait without limit when no timer is armed.
  int wait = -1;
  // Read again because the handlers took time. At 1000, a timer due at 1250 gives 250 and an
  // overdue one gives 0.
  const std::uint32_t after = GetTickCount();
  for (Timer* t : timers_) {
    if (!t->Armed()) continue;
    const int in = Before(after, t->Due()) ? static_cast<int>(t->Due() - after) : 0;
    if (wait < 0 || in < wait) wait = in;
  }
  return wait;
}

void PosixMainLoop::Drain() {
  char buffer[256];
  while (wake_[0] >= 0 && ::read(wake_[0], buffer, sizeof buffer) > 0) {
  }
}

void PosixMainLoop::AfterProcessMessages() {
  // A frame loop that pumps messages also lets timers and the window's
  // messages through, as the application's message pump does.
  FireDue();
  // Called without asking poll, so a callback must cope with having nothing to read.
  for (const Watched& w : watched_) w.onReadable();
}

void PosixMainLoop::Run() {
  quit_ = false;
  while (!quit_) {
    // Emptied before the queue is served: a wake that comes later stays in the pipe and ends the
    // poll at once.
    Drain();
    while (ServeOne(true)) {
      if (quit_) return;
    }
    JoinFinished();
    const int wait = FireDue();
    // Checked after the steps that run callbacks, so that a request to quit is not followed by a
    // long wait.
    if (quit_) return;
    if (beforeWait_) beforeWait_();
    if (quit_) return;
    std::vector<pollfd> fds;
    // The wake pipe takes index 0, which puts watched_[i - 1] at fds[i].
    fds.push_back(pollfd{wake_[0], POLLIN, 0});
    for (const Watched& w : watched_) fds.push_back(pollfd{w.fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), wait);
    // A timeout or an interrupting signal just starts another round, where FireDue finds what is
    // due.
    if (ready <= 0) continue;
    // Any reported event counts, a hang-up or error too, so the callback gets to see the end of
    // its stream.
    for (std::size_t i = 1; i < fds.size() && !quit_; ++i)
      if (fds[i].revents) watched_[i - 1].onReadable();
  }
}

}  // namespace imagesaver::posix
