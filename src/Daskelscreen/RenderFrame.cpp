#include "Daskelscreen/RenderFrame.h"

#include <algorithm>

#include "Daskelscreen/PixelEffects.h"
#include "Daskelscreen/TransitionCatalogue.h"
#include "graphics/Region.h"

namespace imagesaver {
namespace {

void DrawPart(TBitmap& frame, const TBitmap& incoming, const CopyPart& part) {
  if (part.mirrorLeftRight || part.mirrorTopBottom)
    MirroredBandCopy(frame, part.d, incoming, part.s, part.mirrorLeftRight, part.mirrorTopBottom);
  else
    StretchCopy(frame, part.d, incoming, part.s);
}

// The part of the frame that the copies of a copy style are sure to
// overwrite: the destinations of those whose source lies on the picture (a
// stretch from there writes every pixel of its destination). Empty when no
// copy is drawn in this frame.
TRegion CoveredByCopies(const FrameContext& f, const TBitmap& incoming) {
  if (f.style < 1 || f.style > 57) return TRegion();
  const Extents e = ComputeExtents(incoming.Width(), incoming.Height(), *f.progress, f.step);
  if (e.p < 1 || e.p > 99) return TRegion();
  const CopyParts parts = CatalogueEntry(f.style).copy(e);
  TRegion covered;
  for (int i = 0; i < parts.count; ++i) {
    const CopyPart& c = parts.part[i];
    if (c.mirrorLeftRight || c.mirrorTopBottom || c.s.IsEmpty() || c.d.IsEmpty()) continue;
    if (c.s.Intersect(incoming.Bounds()) != c.s) continue;
    covered.Unite(TRegion(c.d.Intersect(f.frame->Bounds())));
  }
  return covered;
}

// The outgoing picture, except where the frame will be overwritten anyway.
void DrawOutgoing(TBitmap& frame, const TBitmap& outgoing, const TRegion& skip) {
  if (skip.IsEmpty()) {
    Draw(frame, 0, 0, outgoing);
    return;
  }
  TRegion rest(frame.Bounds());
  rest.Xor(skip);
  CopyThroughRegion(frame, outgoing, rest);
}

}  // namespace

void RenderFrame(FrameContext& f) {
  if (!f.frame || !f.oldBitmap || !f.newBitmap || !f.progress) return;
  TBitmap& frame = *f.frame;
  const TBitmap& incoming = *f.newBitmap;

  // With nobody to see the frame in between, a region style's frame is
  // composed in one pass once its region is built: the outgoing picture
  // outside the region, the incoming one inside.
  const bool composeLater = !f.onBeforeNewFrame && f.style >= 0 && f.style < kStyleCount &&
                            CatalogueEntry(f.style).kind == StyleKind::Region && *f.progress > 0 &&
                            *f.progress < 100;
  // The cross-fade likewise reads the outgoing picture itself.
  const bool fadeFromOutgoing = !f.onBeforeNewFrame && f.style >= 0 && f.style < kStyleCount &&
                                CatalogueEntry(f.style).family == Family::CrossFade && *f.progress > 0 &&
                                *f.progress < 100;
  if (f.onBeforeNewFrame) {
    Draw(frame, 0, 0, *f.oldBitmap);
    f.onBeforeNewFrame();
  } else if (!composeLater && !fadeFromOutgoing) {
    DrawOutgoing(frame, *f.oldBitmap, CoveredByCopies(f, incoming));
  }

  const Extents e = ComputeExtents(incoming.Width(), incoming.Height(), *f.progress, f.step);
  const Rect whole(0, 0, e.W, e.H);
  CopyPart last{whole, whole};
  TRegion region;
  if (f.style < 0 || f.style >= kStyleCount) return;

  const TransitionStyle& style = CatalogueEntry(f.style);
  switch (style.kind) {
    case StyleKind::Cut:
      if (f.onCustomDraw) {
        f.onCustomDraw();
      } else {
        Draw(frame, 0, 0, incoming);
        *f.progress = 100;
      }
      break;
    case StyleKind::Copy: {
      const CopyParts parts = style.copy(e);
      for (int i = 0; i + 1 < parts.count; ++i) {
        DrawPart(frame, incoming, parts.part[i]);
        if (f.invalidate) f.invalidate(parts.part[i].d);
      }
      last = parts.Last();
      break;
    }
    case StyleKind::Region:
      // At 0 nothing of the region is drawn and at 100 the whole picture is,
      // so the region only matters in between.
      if (e.p > 0 && e.p < 100) region = style.region(e);
      break;
    case StyleKind::Pixels:
      if (fadeFromOutgoing) CrossFade(frame, *f.oldBitmap, incoming, e.p);
      else style.pixels(frame, incoming, e);
      break;
  }

  const int p = std::min<int>(*f.progress, 100);
  if (composeLater) {
    ComposeThroughRegion(frame, *f.oldBitmap, incoming, region);
  } else if (p == 100) {
    Draw(frame, 0, 0, incoming);
  } else if (p > 0) {
    if (style.kind == StyleKind::Copy) DrawPart(frame, incoming, last);
    else if (!region.IsEmpty()) CopyThroughRegion(frame, incoming, region);
  }
  const Rect D = style.kind == StyleKind::Copy ? last.d : whole;
  if (f.invalidate) f.invalidate(D);
  if (f.onAfterNewFrame) f.onAfterNewFrame();
  if (!f.painting && f.update) f.update();
}

}  // namespace imagesaver
