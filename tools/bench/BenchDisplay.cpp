// One step of a left-to-right wipe on the display component, from the
// progress step to the painted composition: the frame composed, the revealed
// part recomposed over the background and handed to the (in-memory) window.
#include <memory>
#include <string>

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
    }
  }
} registerDisplay;

}  // namespace
}  // namespace imagesaver::bench
