#pragma once
// Threads as the core sees them: a worker that runs its function calls on
// the main thread and waits for them, a main thread that can wait for the
// worker while still serving those calls, and the application's message
// pump. On Windows a synchronous call is a message posted to the main
// thread plus an event the worker waits on; the main thread's wait keeps
// pumping those calls.
#include <cstdint>
#include <functional>
#include <memory>

namespace imagesaver {

enum TThreadPriority : std::uint8_t {
  tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical
};

// A thread started by the host. The host keeps its own share of the object
// until the thread has ended and its termination notification has run, so
// the creator may forget it at any time ("frees itself when it ends").
class IFrameThread {
 public:
  virtual ~IFrameThread() = default;
  // Asks the body to end; it reads Terminated(). Any thread.
  virtual void Terminate() = 0;
  virtual bool Terminated() const = 0;
  // From the thread itself: runs fn on the main thread and returns when fn
  // has run there. An exception from fn is thrown again here.
  virtual void Synchronize(const std::function<void()>& fn) = 0;
  // On the main thread: returns when the thread has ended and its termination
  // notification has run. Meanwhile it runs this thread's synchronous calls
  // (and no other messages), so the thread can finish its current call.
  virtual void WaitFor() = 0;
  // The thread has ended and its termination notification has run.
  virtual bool Finished() const = 0;
};

class IThreadHost {
 public:
  virtual ~IThreadHost() = default;
  // Starts body on a new thread at the given priority. When the body returns
  // (or throws), onTerminate runs on the main thread through Synchronize;
  // then the thread ends.
  virtual std::shared_ptr<IFrameThread> StartThread(TThreadPriority priority,
                                                    std::function<void(IFrameThread&)> body,
                                                    std::function<void()> onTerminate) = 0;
  // On the main thread: handles every pending message of the application
  // (input, paints, timers, synchronous calls of threads) and returns at
  // once when none is left. Never sleeps.
  virtual void ProcessMessages() = 0;
};

}  // namespace imagesaver
