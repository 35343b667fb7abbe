// The blurred fill beside a portrait photo, made once when the picture is
// prepared: against two full-frame copies of the same size, timed
// alongside. It must stay at most their cost (a ratio of at most 1). The
// canvas is the frame-sized bitmap that placing a smaller picture makes in
// any case, so it is made once here, as the copies' frame is.
#include <string>

#include "BenchCommon.h"
#include "Daskelscreen/PictureFit.h"

namespace imagesaver::bench {
namespace {

struct Register {
  Register() {
    for (const FrameSize& size : kSizes) {
      const int w = size.w, h = size.h;
      // A 2:3 portrait photo as the fit leaves it: the screen's height.
      const std::string name = std::string("pictures/blur_fill_portrait/") + size.name;
      WithMinTime(benchmark::RegisterBenchmark(name.c_str(), [w, h](benchmark::State& state) {
                    Frames& f = Frames::For(w, h);
                    const TBitmap portrait = Picture(h * 2 / 3, h, 7);
                    TBitmap canvas(w, h);
                    // Centred, where the picture will be drawn.
                    const Rect covered = Rect(0, 0, portrait.Width(), h).Offset((w - portrait.Width()) / 2, 0);
                    TimeAgainstBaseline(state, f, [&] {
                      FillBlurredCover(canvas, portrait, covered);
                      benchmark::DoNotOptimize(canvas.Bits());
                    });
                  })->Unit(benchmark::kMicrosecond),
                  0.2);
    }
  }
} registerBlurFill;

}  // namespace
}  // namespace imagesaver::bench
