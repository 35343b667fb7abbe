// Every transition style as the display composes it: RenderFrame from the
// outgoing picture to the finished frame, region built and released.
#include <cstdio>
#include <string>

#include "BenchCommon.h"
#include "Daskelscreen/RenderFrame.h"
#include "Daskelscreen/TransitionCatalogue.h"

namespace imagesaver::bench {
namespace {

void Compose(Frames& f, int style, int p) {
  std::uint8_t progress = static_cast<std::uint8_t>(p);
  FrameContext c;
  c.oldBitmap = &f.oldPicture;
  c.newBitmap = &f.newPicture;
  c.frame = &f.frame;
  c.progress = &progress;
  c.style = style;
  c.step = 4;
  RenderFrame(c);
}

struct Register {
  Register() {
    for (const FrameSize& s : kSizes)
      for (int style = 0; style < kStyleCount; ++style)
        for (int p : {10, 50, 90}) {
          char name[96];
          std::snprintf(name, sizeof name, "transitions/%03d_%s/p%d/%s", style,
                        FamilyName(CatalogueEntry(style).family), p, s.name);
          RegisterFrame(name, s.w, s.h, [style, p](Frames& f) { Compose(f, style, p); });
        }
  }
} registerTransitions;

}  // namespace
}  // namespace imagesaver::bench
