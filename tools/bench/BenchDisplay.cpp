// One step of a left-to-right wipe on the display component, from the
// progress step to the painted composition: the frame composed, the revealed
// part recomposed over the background and handed to the (in-memory) window.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "BenchCommon.h"
#include "Daskelscreen/Daskelscreen.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/headless/HeadlessThreads.h"
#include "platform/headless/VirtualClock.h"

namespace imagesaver::bench {
namespace {

class SteppedScreen : public TDaskelscreen {
 public:
  using TDaskelscreen::TDaskelscreen;
  // A forward step from the middle of the transition, every time.
  void StepFromMiddle() {
    FProgress = 48;
    StepFrame();
  }
};

struct DisplayRig {
  headless::VirtualClock clock;
  headless::HeadlessControl control;
  headless::HeadlessThreads threads{&clock};
  std::unique_ptr<SteppedScreen> screen;

  DisplayRig(Frames& f) : control(0, 0, f.frame.Width(), f.frame.Height()) {
    screen = std::make_unique<SteppedScreen>(control, clock, threads);
    screen->SetAutoSize(false);
    control.SetBounds(0, 0, f.frame.Width(), f.frame.Height());
    screen->SetThreaded(false);
    screen->SetStyle(5);
    screen->SetStep(4);
    TPicture first;
    first.Assign(f.oldPicture);
    screen->SetPicture(first);
    screen->SetStyle(0);
    screen->Execute();
    control.Update();
    screen->SetStyle(5);
    screen->SetManual(true);
    TPicture next;
    next.Assign(f.newPicture);
    screen->SetPicture(next);
    screen->Execute();
  }
  ~DisplayRig() { screen.reset(); }
};

// A second thread that steps a display whenever asked.
class StepThread {
 public:
  explicit StepThread(DisplayRig& rig) : rig_(rig), thread_([this] { Run(); }) {}
  ~StepThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_ || quit_; });
      if (quit_) return;
      lock.unlock();
      rig_.screen->StepFromMiddle();
      lock.lock();
      pending_ = false;
      changed_.notify_all();
    }
  }
  DisplayRig& rig_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false, quit_ = false;
  std::thread thread_;
};

// Two monitors' shows stepping one frame each. In turn on one thread is
// what the saver does: each show's frame thread only paces its frames and
// runs every step on the main thread. Side by side, each on a thread of its
// own, is what composing off the main thread would give (compare the
// wall-clock times).
void TwoMonitors(benchmark::State& state, Frames& f, bool ownThreads) {
  DisplayRig first(f), second(f);
  if (!ownThreads) {
    TimeAgainstBaseline(state, f, [&] {
      first.screen->StepFromMiddle();
      second.screen->StepFromMiddle();
    });
    return;
  }
  StepThread other(second);
  TimeAgainstBaseline(state, f, [&] {
    other.Start();
    first.screen->StepFromMiddle();
    other.Wait();
  });
}

// Registered directly rather than through RegisterFrame, so that building
// the component and its first picture stays out of the timed loop.
struct Register {
  Register() {
    for (const FrameSize& s : kSizes) {
      const int w = s.w, h = s.h;
      WithMinTime(benchmark::RegisterBenchmark((std::string("display/wipe_step_painted/") + s.name).c_str(),
                                   [w, h](benchmark::State& state) {
                                     Frames& f = Frames::For(w, h);
                                     DisplayRig rig(f);
                                     TimeAgainstBaseline(state, f, [&] {
                                       rig.screen->StepFromMiddle();
                                       benchmark::DoNotOptimize(rig.screen->ScreenBitmap().Bits());
                                     });
                                   })
                      ->Unit(benchmark::kMicrosecond),
                  0.2);
      for (const bool own : {false, true})
        WithMinTime(benchmark::RegisterBenchmark(
                        (std::string("display/two_monitors_wipe_step_") + (own ? "side_by_side/" : "in_turn/") +
                         s.name)
                            .c_str(),
                        [w, h, own](benchmark::State& state) { TwoMonitors(state, Frames::For(w, h), own); })
                        ->Unit(benchmark::kMicrosecond)
                        ->UseRealTime(),
                    0.2);
    }
  }
} registerDisplay;

}  // namespace
}  // namespace imagesaver::bench
