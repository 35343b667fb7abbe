/*
 * Runs frame threads and hands their synchronous calls to the main thread through one queue.
 * Synchronize queues a call and sleeps until ServeOne, reached from ProcessMessages, RunUntil or
 * WaitFor, has run it and marked it done. One mutex guards the queues, the thread list and the
 * terminated_ and finished_ flags; changed_ signals queued work, served calls and ended threads.
 * Queued functions run with the mutex released, so they may post more work or query the host.
 */
#include "platform/posix/PosixThreads.h"

#include <stdexcept>

namespace imagesaver::posix {

PosixFrameThread::~PosixFrameThread() {
  // Only the host drops its share, and only after joining; a thread that
  // somehow is still joinable here must not take the process down.
  if (thread_.joinable()) thread_.detach();
}

void PosixFrameThread::Terminate() {
  std::lock_guard<std::mutex> lock(host_.mutex_);
  terminated_ = true;
}

bool PosixFrameThread::Terminated() const {
  std::lock_guard<std::mutex> lock(host_.mutex_);
  return terminated_;
}

bool PosixFrameThread::Finished() const {
  std::lock_guard<std::mutex> lock(host_.mutex_);
  return finished_;
}

// Blocks the calling thread until the call has been served, so whatever fn refers to on that
// thread's stack stays alive. The thread that serves the queue must not call this: it would sleep
// waiting for itself.
void PosixFrameThread::Synchronize(const std::function<void()>& fn) {
  auto call = std::make_shared<PosixThreads::Call>();
  call->fn = fn;
  std::unique_lock<std::mutex> lock(host_.mutex_);
  host_.calls_.push_back(call);
  host_.changed_.notify_all();
  host_.WakeLocked();
  // changed_ is shared by all waiters, so a wake may concern another call; only this call's own
  // done flag ends the wait.
  host_.changed_.wait(lock, [&] { return call->done; });
  if (call->error) std::rethrow_exception(call->error);
}

// Serves synchronous calls while waiting, because the thread may itself be blocked in Synchronize
// and a plain join would then never return. Posted messages stay queued for the message loop.
void PosixFrameThread::WaitFor() {
  if (std::this_thread::get_id() == thread_.get_id())
    throw std::logic_error("a thread cannot wait for itself");
  for (;;) {
    while (host_.ServeOne(false)) {}
    std::unique_lock<std::mutex> lock(host_.mutex_);
    if (finished_) break;
    host_.changed_.wait(lock, [&] { return finished_ || !host_.calls_.empty(); });
    if (finished_ && host_.calls_.empty()) break;
  }
  Join();
}

void PosixFrameThread::Join() {
  if (thread_.joinable()) thread_.join();
}

PosixThreads::PosixThreads() : main_(std::this_thread::get_id()) {}

void PosixThreads::SetWake(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

PosixThreads::~PosixThreads() {
  std::vector<std::shared_ptr<PosixFrameThread>> threads;
  {
    // Works on a copy, since Terminate and WaitFor lock the same mutex and would deadlock if it
    // were held here.
    std::lock_guard<std::mutex> lock(mutex_);
    threads = threads_;
  }
  for (auto& t : threads) {
    t->Terminate();
    t->WaitFor();
  }
}

std::shared_ptr<IFrameThread> PosixThreads::StartThread(TThreadPriority priority,
                                                           std::function<void(IFrameThread&)> body,
                                                           std::function<void()> onTerminate) {
  JoinFinished();
  auto t = std::make_shared<PosixFrameThread>(*this, priority);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(t);
    priorities_.push_back(priority);
  }
  // A plain pointer is enough: threads_ keeps the object alive until the thread has finished and
  // been joined.
  PosixFrameThread* self = t.get();
  t->thread_ = std::thread([self, body = std::move(body), onTerminate = std::move(onTerminate)] {
    try {
      body(*self);
    } catch (...) {
      // A failed body ends the thread like a finished one.
    }
    try {
      // Runs before finished_ is set, so a WaitFor serves this notification too before it returns.
      if (onTerminate) self->Synchronize(onTerminate);
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(self->host_.mutex_);
    self->finished_ = true;
    self->host_.changed_.notify_all();
  });
  return t;
}

bool PosixThreads::ServeOne(bool messages) {
  std::shared_ptr<Call> call;
  std::function<void()> message;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls go ahead of messages, as each one has a thread standing still behind it.
    if (!calls_.empty()) {
      call = calls_.front();
      calls_.pop_front();
    } else if (messages && !messages_.empty()) {
      message = std::move(messages_.front());
      messages_.pop_front();
    } else {
      return false;
    }
  }
  if (call) {
    std::exception_ptr error;
    try {
      call->fn();
    } catch (...) {
      // The exception belongs to the thread that made the call: Synchronize rethrows it there. One
      // thrown by a message leaves ServeOne instead.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    call->error = error;
    call->done = true;
    changed_.notify_all();
  } else {
    message();
  }
  return true;
}

void PosixThreads::JoinFinished() {
  std::vector<std::shared_ptr<PosixFrameThread>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if ((*it)->finished_) {
        done.push_back(*it);
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the lock. Setting finished_ is the last thing a thread does with the host, so
  // these joins are short.
  for (auto& t : done) t->Join();
}

void PosixThreads::ProcessMessages() {
  ++processCalls_;
  while (ServeOne(true)) {}
  JoinFinished();
  AfterProcessMessages();
}

void PosixThreads::Post(std::function<void()> message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(std::move(message));
  changed_.notify_all();
  WakeLocked();
}

bool PosixThreads::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looked at after every item, so a test can stop between two frames.
    if (done()) return true;
    if (ServeOne(true)) continue;
    JoinFinished();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    // Checked again under the lock: an item queued since ServeOne looked has already sent its
    // notification, and the wait would sleep through it.
    if (!calls_.empty() || !messages_.empty()) continue;
    // Threads that end change nothing in the queue; look again now and then.
    if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                         std::chrono::milliseconds(5))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline) {
      // done may call methods that take the mutex, such as RunningThreads, so it must be released
      // first.
      lock.unlock();
      return done();
    }
  }
}

std::vector<TThreadPriority> PosixThreads::StartedPriorities() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return priorities_;
}

int PosixThreads::RunningThreads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (auto& t : threads_)
    if (!t->finished_) ++n;
  return n;
}

}  // namespace imagesaver::posix
