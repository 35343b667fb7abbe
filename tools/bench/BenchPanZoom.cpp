// One pan-and-zoom frame: the standing picture, prepared larger than the
// screen by the default zoom, drawn at a view half-way along its motion,
// through each path of the view sampler.
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "BenchCommon.h"
#include "graphics/ViewSampler.h"

namespace imagesaver::bench {
namespace {

// As the saver prepares it for a zoom of 15 percent.
const TBitmap& Large(int w, int h) {
  static std::map<std::pair<int, int>, std::unique_ptr<TBitmap>> made;
  auto& b = made[{w, h}];
  if (!b) b = std::make_unique<TBitmap>(Picture(w * 115 / 100, h * 115 / 100, 5));
  return *b;
}

struct Register {
  Register() {
    for (const FrameSize& s : kSizes) {
      // Made now, not inside the first timed frame.
      Large(s.w, s.h);
      // Each path by itself; the best of them is one of these.
      for (const auto& [path, pathName] : kSamplerPathNames) {
        if (path == TSamplerPath::Best || !SamplerPathAvailable(path)) continue;
        char name[96];
        std::snprintf(name, sizeof name, "panzoom/%s/%s", pathName, s.name);
        RegisterFrame(name, s.w, s.h, [path = path](Frames& f) {
          const TBitmap& large = Large(f.frame.Width(), f.frame.Height());
          // Half-way from the whole picture to a corner zoomed in by the amount.
          const double zoom = 1.075, w = large.Width() / zoom, h = large.Height() / zoom;
          SampleView(f.frame, f.frame.Bounds(), large,
                     TView{(large.Width() - w) * 0.37, (large.Height() - h) * 0.61, w, h}, path);
        });
      }
    }
  }
} registerPanZoom;

}  // namespace
}  // namespace imagesaver::bench
