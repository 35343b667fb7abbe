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

// The part of the frame that the final copy of a copy style is sure to
// overwrite: its whole destination, when its source lies on the picture.
// Empty when there is no such copy in this frame.
Rect CoveredByCopy(const FrameContext& f, const TBitmap& incoming) {
  if (f.style < 1 || f.style > 57) return Rect();
  const Extents e = ComputeExtents(incoming.Width(), incoming.Height(), *f.progress, f.step);
  if (e.p < 1 || e.p > 99) return Rect();
  const CopyPart last = CatalogueEntry(f.style).copy(e).Last();
  if (last.mirrorLeftRight || last.mirrorTopBottom || last.s.IsEmpty() || last.d.IsEmpty()) return Rect();
  if (last.s.Intersect(incoming.Bounds()) != last.s) return Rect();
  return last.d.Intersect(f.frame->Bounds());
}

// The outgoing picture, except where the frame will be overwritten anyway.
void DrawOutgoing(TBitmap& frame, const TBitmap& outgoing, const Rect& skip) {
  if (skip.IsEmpty()) {
    Draw(frame, 0, 0, outgoing);
    return;
  }
  const Rect all = frame.Bounds();
  const Rect around[] = {Rect(all.left, all.top, all.right, skip.top), Rect(all.left, skip.bottom, all.right, all.bottom),
                         Rect(all.left, skip.top, skip.left, skip.bottom), Rect(skip.right, skip.top, all.right, skip.bottom)};
  for (const Rect& r : around)
    if (!r.IsEmpty()) CopyRect(frame, r.left, r.top, outgoing, r);
}

}  // namespace

void RenderFrame(FrameContext& f) {
  if (!f.frame || !f.oldBitmap || !f.newBitmap || !f.progress) return;
  TBitmap& frame = *f.frame;
  const TBitmap& incoming = *f.newBitmap;

  if (f.onBeforeNewFrame) {
    Draw(frame, 0, 0, *f.oldBitmap);
    f.onBeforeNewFrame();
  } else {
    DrawOutgoing(frame, *f.oldBitmap, CoveredByCopy(f, incoming));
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
      style.pixels(frame, incoming, e);
      break;
  }

  const int p = std::min<int>(*f.progress, 100);
  if (p == 100) {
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
