#pragma once
// The display's surface on an X window: the control is a rectangle of the
// window (all of it, or one monitor's part of a window over every
// monitor). Frames reach the screen from an image of the control's size
// in shared memory (XShm) where the server offers it and reads ours, else
// through plain XPutImage, and only the area each frame changed. The
// window paints the rest of itself black (FillOutside).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "host/Control.h"
#include "platform/x11/X11Display.h"

namespace imagesaver::x11 {

class X11Surface : public IControl {
 public:
  // On the main thread.
  X11Surface(X11Display& display, ::Window window);
  ~X11Surface() override;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  // Lays the control out on the window (window coordinates).
  void SetBounds(const Rect& bounds);
  // Paints whatever is pending (an expose, an invalidation), now.
  void PaintPending();
  // Paints the part of the window's area that no surface covers black.
  static void FillOutside(const std::vector<X11Surface*>& surfaces, const Rect& area);
  bool UsesShm() const { return shm_; }
  // Frames presented while transitions ran, and the time they took (gaps
  // of a quarter second or more are pauses between transitions).
  long Frames() const { return frames_; }
  double FrameSeconds() const { return frameSeconds_; }

  void SetClient(IControlClient* client) override { client_ = client; }
  int ClientWidth() override { return bounds_.Width(); }
  int ClientHeight() override { return bounds_.Height(); }
  void SetClientSize(int, int) override {}
  bool Aligned() override { return true; }
  Point PositionInParent() override { return Point{bounds_.left, bounds_.top}; }
  void InvalidateParentRect(const Rect& r) override;
  void Invalidate() override { InvalidateParentRect(bounds_); }
  void Update() override { PaintPending(); }
  void Present(const TBitmap& composition, const Rect& area, bool transparent, TColor transparentColor) override;
  bool IsMainThread() override { return std::this_thread::get_id() == main_; }

 private:
  void MakeImage();
  bool ServerReadsSegment();
  unsigned long PixelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  void FreeImage();
  void FillBlack(const Rect& r);

  X11Display& display_;
  ::Window window_;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Rect bounds_;
  // Within the bounds.
  Rect pending_;
  IControlClient* client_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shm_ = false;
  // A shared image put and not yet known to be read by the server: the
  // next write into the image waits for it.
  bool putPending_ = false;
  // The visual's channel positions; the common 32-bit layout is copied as
  // blue-green-red bytes directly.
  int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
  bool bgrx_ = false;
  std::thread::id main_;
  long frames_ = 0;
  double frameSeconds_ = 0;
  std::int64_t lastPresentNs_ = 0;
};

}  // namespace imagesaver::x11
