#pragma once
// The main thread of the Windows saver: the clock, frame threads whose
// synchronous calls run on the main thread, and the application's message
// loop, in which every message can be looked at before it is dispatched.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "host/Clock.h"
#include "host/Threads.h"

// After the core headers: windows.h defines RGB as a macro.
#include <windows.h>

namespace imagesaver::win32 {

class Win32Clock : public IClock {
 public:
  std::uint32_t GetTickCount() override { return ::GetTickCount(); }
  void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
};

class Win32Threads : public IThreadHost {
 public:
  // On the main thread.
  Win32Threads();
  ~Win32Threads() override;
  Win32Threads(const Win32Threads&) = delete;
  Win32Threads& operator=(const Win32Threads&) = delete;

  std::shared_ptr<IFrameThread> StartThread(TThreadPriority priority, std::function<void(IFrameThread&)> body,
                                            std::function<void()> onTerminate) override;
  void ProcessMessages() override;

  // Sees every message the application takes from its queue before it is
  // dispatched; true keeps it from being dispatched.
  std::function<bool(const MSG&)> PreDispatch;
  // Runs the message loop until WM_QUIT; returns its exit code.
  int RunMessageLoop();

  // Any thread: queues a call for the main thread; done is signalled when it ran.
  struct Call {
    std::function<void()> fn;
    HANDLE done = nullptr;
    std::exception_ptr error;
  };
  void Enqueue(const std::shared_ptr<Call>& call);
  // Main thread: runs every queued call.
  void ServeCalls();
  HANDLE CallsPending() const { return callsPending_; }
  bool IsMainThread() const { return GetCurrentThreadId() == mainThread_; }

 private:
  void Dispatch(MSG& msg);
  // Dispatches every waiting keyboard and mouse message, up to WM_QUIT (quit_).
  void DispatchInput();
  // Dispatches one message of any kind; false when there was none or it was
  // WM_QUIT (quit_ then says so).
  bool DispatchOther();
  bool CallsWaiting();
  static LRESULT CALLBACK CallWindowProc(HWND, UINT, WPARAM, LPARAM);

  DWORD mainThread_;
  HWND callWindow_ = nullptr;
  HANDLE callsPending_;
  // The main thread is in its own loop, outside a message's handler: that
  // loop serves calls between messages, no posted message is needed.
  std::atomic<bool> inOwnLoop_{false};
  std::mutex mutex_;
  std::deque<std::shared_ptr<Call>> calls_;
  int quitCode_ = 0;
  bool quit_ = false;
};

}  // namespace imagesaver::win32
