/*
 * Runs frame code on worker threads while their synchronous calls execute on the main thread. A
 * worker queues a call, signals the shared event and sleeps on the call's own event; the main
 * thread takes calls off the queue, runs them and wakes the callers. It does so from its message
 * loops, from WaitFor, or from the procedure of a message-only window. A flag tells workers
 * whether the main thread is looking at the queue by itself or must be reached by a posted
 * message. RunMessageLoop puts input before queued calls and those calls before other messages.
 */
#include "platform/win32/Win32Threads.h"

#include <atomic>
#include <stdexcept>

namespace imagesaver::win32 {
namespace {

constexpr UINT kServeCalls = WM_APP + 0x51;
constexpr char kCallWindowClass[] = "ImageSaverMainThreadCalls";

int WindowsPriority(TThreadPriority p) {
  switch (p) {
    case tpIdle: return THREAD_PRIORITY_IDLE;
    case tpLowest: return THREAD_PRIORITY_LOWEST;
    case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case tpHighest: return THREAD_PRIORITY_HIGHEST;
    case tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_NORMAL;
  }
}

class Win32FrameThread : public IFrameThread {
 public:
  explicit Win32FrameThread(Win32Threads& host) : host_(host) {}
  ~Win32FrameThread() override {
    if (handle_) CloseHandle(handle_);
  }
  void Terminate() override { terminated_ = true; }
  bool Terminated() const override { return terminated_; }
  bool Finished() const override { return finished_; }

  void Synchronize(const std::function<void()>& fn) override {
    if (host_.IsMainThread()) {
      fn();
      return;
    }
    auto call = std::make_shared<Win32Threads::Call>();
    call->fn = fn;
    // Manual reset, initially unset: if the main thread finishes the call before the wait below
    // begins, the event stays set and the wait returns at once.
    call->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!call->done) throw std::runtime_error("no event for a synchronous call");
    host_.Enqueue(call);
    WaitForSingleObject(call->done, INFINITE);
    CloseHandle(call->done);
    // What fn threw on the main thread surfaces here, in the worker, just as if fn had been called
    // directly.
    if (call->error) std::rethrow_exception(call->error);
  }

  void WaitFor() override {
    if (!host_.IsMainThread()) {
      WaitForSingleObject(handle_, INFINITE);
      return;
    }
    // Serve this thread's calls (its last one is its termination
    // notification) until it has ended; no other message runs meanwhile.
    for (;;) {
      // Serve before waiting: the pending event may already have been consumed by another wait
      // while its call is still queued, and this thread could then never end.
      host_.ServeCalls();
      HANDLE handles[2] = {handle_, host_.CallsPending()};
      const DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      // The thread's handle comes first, so WAIT_OBJECT_0 means it has ended, even if calls are
      // pending as well. A failed wait also leaves, since repeating it would spin.
      if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) break;
    }
    host_.ServeCalls();
  }

  struct Start {
    // Keeps the thread object alive while Run uses it, even if the caller drops the pointer it got
    // from StartThread.
    std::shared_ptr<Win32FrameThread> self;
    std::function<void(IFrameThread&)> body;
    std::function<void()> onTerminate;
  };
  static DWORD WINAPI Run(LPVOID p) {
    std::unique_ptr<Start> start(static_cast<Start*>(p));
    Win32FrameThread& t = *start->self;
    // An exception leaving a thread function would end the process. The body has its own try so
    // that the termination call still follows when it fails.
    try {
      start->body(t);
    } catch (...) {
    }
    try {
      if (start->onTerminate) t.Synchronize(start->onTerminate);
    } catch (...) {
    }
    // Set only after the termination call has returned or failed, so a true Finished also means
    // that step is over.
    t.finished_ = true;
    // The host's share goes with the thread.
    return 0;
  }

  HANDLE handle_ = nullptr;

 private:
  Win32Threads& host_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace

Win32Threads::Win32Threads() : mainThread_(GetCurrentThreadId()) {
  // Auto reset: several calls may leave only one signal, which is why ServeCalls empties the queue
  // instead of taking one call per signal.
  callsPending_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CallWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kCallWindowClass;
  RegisterClassA(&wc);
  callWindow_ = CreateWindowExA(0, kCallWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (callWindow_) SetWindowLongPtrA(callWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Threads::~Win32Threads() {
  ServeCalls();
  if (callWindow_) DestroyWindow(callWindow_);
  CloseHandle(callsPending_);
}

LRESULT CALLBACK Win32Threads::CallWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kServeCalls) {
    if (auto* self = reinterpret_cast<Win32Threads*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA))) self->ServeCalls();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void Win32Threads::Enqueue(const std::shared_ptr<Call>& call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  // The call is queued before the flag is read below, while Dispatch clears the flag before it
  // looks at the queue. Whichever comes second sees the other's change, so a call arriving as a
  // handler starts still gets its message.
  SetEvent(callsPending_);
  // Our own loop looks for calls between messages. Anywhere else (a message
  // being handled, a modal loop of a system dialog) only a posted message
  // reaches the main thread.
  if (!inOwnLoop_) PostMessageA(callWindow_, kServeCalls, 0, 0);
}

void Win32Threads::ServeCalls() {
  for (;;) {
    std::shared_ptr<Call> call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (calls_.empty()) return;
      // Taken off the queue and run outside the lock: fn may itself pump messages and come back
      // here, and must neither deadlock nor run twice.
      call = calls_.front();
      calls_.pop_front();
    }
    try {
      call->fn();
    } catch (...) {
      call->error = std::current_exception();
    }
    // Signalled after a failure too, and after error is stored: the worker waits without a time
    // limit and reads error as soon as it wakes.
    SetEvent(call->done);
  }
}

bool Win32Threads::CallsWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !calls_.empty();
}

std::shared_ptr<IFrameThread> Win32Threads::StartThread(TThreadPriority priority,
                                                        std::function<void(IFrameThread&)> body,
                                                        std::function<void()> onTerminate) {
  auto thread = std::make_shared<Win32FrameThread>(*this);
  auto* start = new Win32FrameThread::Start{thread, std::move(body), std::move(onTerminate)};
  // Started suspended so that handle_ and the priority are set before the body runs.
  HANDLE h = CreateThread(nullptr, 0, &Win32FrameThread::Run, start, CREATE_SUSPENDED, nullptr);
  if (!h) {
    // Run never got the start block, so it is still owned here.
    delete start;
    throw std::runtime_error("the frame thread did not start");
  }
  thread->handle_ = h;
  SetThreadPriority(h, WindowsPriority(priority));
  ResumeThread(h);
  return thread;
}

void Win32Threads::Dispatch(MSG& msg) {
  // While a message is handled, calls can only arrive as posted messages
  // (the handler may run a modal loop, the password dialog's for one); post
  // for those already queued.
  const bool own = inOwnLoop_.exchange(false);
  if (own && CallsWaiting()) PostMessageA(callWindow_, kServeCalls, 0, 0);
  if (!PreDispatch || !PreDispatch(msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  inOwnLoop_ = own;
}

void Win32Threads::DispatchInput() {
  MSG msg;
  // The user's keys and clicks first: they never wait behind frames, however
  // far the frames have fallen behind.
  while (!quit_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    if (msg.message == WM_QUIT) {
      quitCode_ = static_cast<int>(msg.wParam);
      quit_ = true;
    } else {
      Dispatch(msg);
    }
  }
}

// Takes a single message, so that the loops can look for new input before the next one.
bool Win32Threads::DispatchOther() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    quitCode_ = static_cast<int>(msg.wParam);
    quit_ = true;
    return false;
  }
  Dispatch(msg);
  return true;
}

void Win32Threads::ProcessMessages() {
  // This may be called from within a message handler, where the flag is false; the old value is
  // put back at the end so that calls are posted again.
  const bool own = inOwnLoop_.exchange(true);
  quit_ = false;
  for (;;) {
    DispatchInput();
    if (quit_ || !DispatchOther()) break;
  }
  ServeCalls();
  inOwnLoop_ = own;
  // The loop that owns the application sees it.
  if (quit_) PostQuitMessage(quitCode_);
}

int Win32Threads::RunMessageLoop() {
  inOwnLoop_ = true;
  quit_ = false;
  for (;;) {
    DispatchInput();
    if (quit_) break;
    // One round of frame calls, then input again.
    if (CallsWaiting()) {
      ServeCalls();
      continue;
    }
    if (DispatchOther()) continue;
    if (quit_) break;
    // Sleeps until a call is signalled or a message is there. MWMO_INPUTAVAILABLE also counts
    // messages already seen but not removed, which would otherwise not wake it.
    MsgWaitForMultipleObjectsEx(1, &callsPending_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  inOwnLoop_ = false;
  return quitCode_;
}

}  // namespace imagesaver::win32
