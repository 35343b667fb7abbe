#pragma once
// Real threads with a main-thread call queue. A frame thread's synchronous
// call waits in the queue until the main thread serves it: in
// ProcessMessages (with every other posted message), in a WaitFor for a
// thread (synchronous calls only), or in RunUntil, the tests' own message
// loop. With a virtual clock, each pass of ProcessMessages lets a set number
// of milliseconds pass, so an in-line loop that pumps messages sees time go by.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Threads.h"
#include "platform/headless/VirtualClock.h"

namespace imagesaver::headless {

class HeadlessThreads;

class HeadlessFrameThread : public IFrameThread, public std::enable_shared_from_this<HeadlessFrameThread> {
 public:
  HeadlessFrameThread(HeadlessThreads& host, TThreadPriority priority)
      : host_(host), priority_(priority) {}
  ~HeadlessFrameThread() override;

  void Terminate() override;
  bool Terminated() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void WaitFor() override;
  bool Finished() const override;
  TThreadPriority Priority() const { return priority_; }

 private:
  friend class HeadlessThreads;
  void Join();

  HeadlessThreads& host_;
  TThreadPriority priority_;
  std::thread thread_;
  bool terminated_ = false;  // guarded by the host's mutex
  bool finished_ = false;    // guarded by the host's mutex
};

class HeadlessThreads : public IThreadHost {
 public:
  // clock, when given, advances by the idle step at every ProcessMessages.
  explicit HeadlessThreads(VirtualClock* clock = nullptr);
  // Ends every thread still running (asking each to terminate, serving
  // their calls).
  ~HeadlessThreads() override;

  std::shared_ptr<IFrameThread> StartThread(TThreadPriority priority,
                                            std::function<void(IFrameThread&)> body,
                                            std::function<void()> onTerminate) override;
  void ProcessMessages() override;

  // Queues a message for the main thread; any thread.
  void Post(std::function<void()> message);
  // The tests' message loop: serves messages and synchronous calls one at a
  // time, sleeping (really) while none is queued, until done() holds after
  // one of them; false when the real time limit passes first. The virtual
  // clock does not move.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
  void SetIdleStep(std::uint32_t ms) { idleStep_ = ms; }
  int ProcessMessagesCalls() const { return processCalls_; }
  // Priorities of the threads started, in order.
  std::vector<TThreadPriority> StartedPriorities() const;
  // Threads whose termination notification has not run yet.
  int RunningThreads() const;

 private:
  friend class HeadlessFrameThread;
  struct Call {
    std::function<void()> fn;
    bool done = false;
    std::exception_ptr error;
  };
  // Serves one queued item (a synchronous call, or also a message when
  // messages is set); false when there was none.
  bool ServeOne(bool messages);
  void JoinFinished();

  VirtualClock* clock_;
  std::uint32_t idleStep_ = 1;
  int processCalls_ = 0;
  std::thread::id main_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Call>> calls_;
  std::deque<std::function<void()>> messages_;
  std::vector<std::shared_ptr<HeadlessFrameThread>> threads_;
  std::vector<TThreadPriority> priorities_;
};

}  // namespace imagesaver::headless
