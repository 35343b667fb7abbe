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

// The part of the frame that a copy style's copies are sure to overwrite:
// the destinations of those whose source lies on the picture (a stretch from
// there writes every pixel of its destination).
TRegion CoveredByCopies(const CopyParts& parts, const TBitmap& incoming, const TBitmap& frame) {
  TRegion covered;
  for (int i = 0; i < parts.count; ++i) {
    const CopyPart& c = parts.part[i];
    if (c.mirrorLeftRight || c.mirrorTopBottom || c.s.IsEmpty() || c.d.IsEmpty()) continue;
    if (c.s.Intersect(incoming.Bounds()) != c.s) continue;
    covered.Unite(TRegion(c.d.Intersect(frame.Bounds())));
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
  const TBitmap& outgoing = *f.oldBitmap;
  const TBitmap& incoming = *f.newBitmap;
  const TransitionStyle* style = f.style >= 0 && f.style < kStyleCount ? &CatalogueEntry(f.style) : nullptr;

  // With nobody to see the frame between the outgoing picture and the finish,
  // each pixel is written once: a region style composes both pictures
  // through its region in one pass, a pixel style that can draws from the
  // outgoing picture itself, and a copy style leaves the outgoing picture out
  // where its copies cover the frame.
  const bool unseen = !f.onBeforeNewFrame && style && *f.progress > 0 && *f.progress < 100;
  const bool composeLater = unseen && style->kind == StyleKind::Region;
  const bool fromOutgoing = unseen && style->kind == StyleKind::Pixels && style->drawsOutgoing;

  if (f.onBeforeNewFrame) {
    Draw(frame, 0, 0, outgoing);
    f.onBeforeNewFrame();
  }
  const Extents e = ComputeExtents(incoming.Width(), incoming.Height(), *f.progress, f.step);
  const CopyParts parts = style && style->kind == StyleKind::Copy ? style->copy(e) : CopyParts();
  if (!f.onBeforeNewFrame && !composeLater && !fromOutgoing)
    DrawOutgoing(frame, outgoing, unseen ? CoveredByCopies(parts, incoming, frame) : TRegion());

  const Rect whole(0, 0, e.W, e.H);
  CopyPart last{whole, whole};
  TRegion region;
  if (!style) return;

  switch (style->kind) {
    case StyleKind::Cut:
      if (f.onCustomDraw) {
        f.onCustomDraw();
      } else {
        Draw(frame, 0, 0, incoming);
        *f.progress = 100;
      }
      break;
    case StyleKind::Copy:
      for (int i = 0; i + 1 < parts.count; ++i) {
        DrawPart(frame, incoming, parts.part[i]);
        if (f.invalidate) f.invalidate(parts.part[i].d);
      }
      last = parts.Last();
      break;
    case StyleKind::Region:
      // At 0 nothing of the region is drawn and at 100 the whole picture is,
      // so the region only matters in between.
      if (e.p > 0 && e.p < 100) region = style->region(e);
      break;
    case StyleKind::Pixels:
      style->pixels(frame, fromOutgoing ? &outgoing : nullptr, incoming, e);
      break;
  }

  const int p = std::min<int>(*f.progress, 100);
  if (composeLater) {
    ComposeThroughRegion(frame, outgoing, incoming, region);
  } else if (p == 100) {
    Draw(frame, 0, 0, incoming);
  } else if (p > 0) {
    if (style->kind == StyleKind::Copy) DrawPart(frame, incoming, last);
    else if (!region.IsEmpty()) CopyThroughRegion(frame, incoming, region);
  }
  const Rect D = style->kind == StyleKind::Copy ? last.d : whole;
  if (f.invalidate) f.invalidate(D);
  if (f.onAfterNewFrame) f.onAfterNewFrame();
  if (!f.painting && f.update) f.update();
}

}  // namespace imagesaver
