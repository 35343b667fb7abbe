// First cut: the frame composition with style 0 and the left-to-right wipe.
// The whole catalogue replaces this.
#include "Daskelscreen/RenderFrame.h"

namespace imagesaver {

void RenderFrame(FrameContext& f) {
  TBitmap& frame = *f.frame;
  const TBitmap& incoming = *f.newBitmap;
  Draw(frame, 0, 0, *f.oldBitmap);
  if (f.onBeforeNewFrame) f.onBeforeNewFrame();
  const int p = *f.progress;
  const int W = incoming.Width(), H = incoming.Height();
  const int X = W >= H ? MulDiv(W, p, 100) : MulDiv(MulDiv(H, p, 100), W, H);
  Rect D(0, 0, W, H), S(0, 0, W, H);
  if (f.style > 127) return;
  if (f.style == 0) {
    if (f.onCustomDraw) {
      f.onCustomDraw();
    } else {
      Draw(frame, 0, 0, incoming);
      *f.progress = 100;
    }
  } else {
    D = S = Rect(0, 0, X, H);
  }
  if (*f.progress == 100) {
    Draw(frame, 0, 0, incoming);
  } else if (*f.progress > 0 && f.style >= 1 && f.style <= 57) {
    StretchCopy(frame, D, incoming, S);
  }
  if (f.invalidate) f.invalidate(D);
  if (f.onAfterNewFrame) f.onAfterNewFrame();
  if (!f.painting && f.update) f.update();
}

}  // namespace imagesaver
