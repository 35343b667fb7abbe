#pragma once
// The surface a visual control of the core reaches its window through. The
// control paints on its parent (it has no window of its own): the parent is
// invalidated in its own coordinates, and when the port paints it hands the
// control the part of its client area that needs painting.
#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

namespace imagesaver {

// What the port delivers to the control, always on the main thread.
class IControlClient {
 public:
  virtual ~IControlClient() = default;
  // Paint the part of the client area in updateRect (client coordinates).
  virtual void WMPaint(const Rect& updateRect) = 0;
  // True when the control erased (or needs no erasing of) its background.
  virtual bool WMEraseBkgnd() = 0;
  // The client size changed.
  virtual void WMSize() = 0;
  virtual void CMMouseEnter() = 0;
  virtual void CMMouseLeave() = 0;
};

class IControl {
 public:
  virtual ~IControl() = default;
  // The receiver of paint, size and mouse messages; null detaches it.
  virtual void SetClient(IControlClient* client) = 0;

  virtual int ClientWidth() = 0;
  virtual int ClientHeight() = 0;
  // Ignored while the parent lays the control out (Aligned).
  virtual void SetClientSize(int width, int height) = 0;
  // The parent decides the control's size (aligned to the parent's client area).
  virtual bool Aligned() = 0;
  // Top-left of the control in its parent's client coordinates.
  virtual Point PositionInParent() = 0;

  // Marks a rectangle of the parent (parent coordinates) for painting without
  // erasing it first.
  virtual void InvalidateParentRect(const Rect& r) = 0;
  // Marks the whole control for painting.
  virtual void Invalidate() = 0;
  // Paints what is marked, now (the client's WMPaint runs before this returns).
  virtual void Update() = 0;

  // The control's canvas during WMPaint: copies the area (client coordinates)
  // of a client-sized composition to the screen; when transparent, pixels of
  // transparentColor are left as they are.
  virtual void Present(const TBitmap& composition, const Rect& area, bool transparent,
                       TColor transparentColor) = 0;

  virtual bool IsMainThread() = 0;
};

}  // namespace imagesaver
