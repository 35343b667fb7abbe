#pragma once
// Real threads with a main-thread call queue. A frame thread's synchronous
// call waits in the queue until the main thread serves it: in
// ProcessMessages (with every other posted message), in a WaitFor for a
// thread (synchronous calls only), or in RunUntil, a message loop of its
// own. A port with a loop of its own learns through the wake hook that
// something waits in the queue.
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

namespace imagesaver::posix {

class PosixThreads;

class PosixFrameThread : public IFrameThread, public std::enable_shared_from_this<PosixFrameThread> {
 public:
  PosixFrameThread(PosixThreads& host, TThreadPriority priority)
      : host_(host), priority_(priority) {}
  ~PosixFrameThread() override;

  void Terminate() override;
  bool Terminated() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void WaitFor() override;
  bool Finished() const override;
  TThreadPriority Priority() const { return priority_; }

 private:
  friend class PosixThreads;
  void Join();

  PosixThreads& host_;
  TThreadPriority priority_;
  std::thread thread_;
  bool terminated_ = false;  // guarded by the host's mutex
  bool finished_ = false;    // guarded by the host's mutex
};

class PosixThreads : public IThreadHost {
 public:
  // The constructing thread is the main thread.
  PosixThreads();
  // Ends every thread still running (asking each to terminate, serving
  // their calls).
  ~PosixThreads() override;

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
  // Any thread: called (under the queue's lock) whenever a call or message
  // is queued; it must only wake the main thread.
  void SetWake(std::function<void()> wake);
  int ProcessMessagesCalls() const { return processCalls_; }
  // Priorities of the threads started, in order.
  std::vector<TThreadPriority> StartedPriorities() const;
  // Threads whose termination notification has not run yet.
  int RunningThreads() const;

 protected:
  // After every pass of ProcessMessages.
  virtual void AfterProcessMessages() {}
  // Serves one queued item (a synchronous call, or also a message when
  // messages is set); false when there was none.
  bool ServeOne(bool messages);
  void JoinFinished();

 private:
  friend class PosixFrameThread;
  struct Call {
    std::function<void()> fn;
    bool done = false;
    std::exception_ptr error;
  };

  void WakeLocked() {
    if (wake_) wake_();
  }

  std::function<void()> wake_;
  int processCalls_ = 0;
  std::thread::id main_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Call>> calls_;
  std::deque<std::function<void()>> messages_;
  std::vector<std::shared_ptr<PosixFrameThread>> threads_;
  std::vector<TThreadPriority> priorities_;
};

}  // namespace imagesaver::posix
