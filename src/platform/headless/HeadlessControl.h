#pragma once
// An in-memory control on an in-memory parent: it keeps the update area the
// core asks for (as the bounding box a paint is handed), paints it on
// Update, and copies what the control presents onto a client-sized surface
// that tests look at. Every request is logged.
#include <functional>
#include <thread>
#include <vector>

#include "graphics/Bitmap.h"
#include "host/Control.h"

namespace imagesaver::headless {

class HeadlessControl : public IControl {
 public:
  // The constructing thread is the main thread.
  HeadlessControl(int left = 0, int top = 0, int width = 0, int height = 0);

  void SetClient(IControlClient* client) override { client_ = client; }
  int ClientWidth() override { return width_; }
  int ClientHeight() override { return height_; }
  void SetClientSize(int width, int height) override;
  bool Aligned() override { return aligned_; }
  Point PositionInParent() override { return Point{left_, top_}; }
  void InvalidateParentRect(const Rect& r) override;
  void Invalidate() override;
  void Update() override;
  void Present(const TBitmap& composition, const Rect& area, bool transparent,
               TColor transparentColor) override;
  bool IsMainThread() override { return std::this_thread::get_id() == main_; }

  // What the parent does: lay the control out (a size change delivers WMSize
  // and invalidates the whole control), and deliver input.
  void SetBounds(int left, int top, int width, int height);
  void SetAligned(bool aligned) { aligned_ = aligned; }
  void MouseEnter();
  void MouseLeave();
  bool EraseBackground();

  // The parent's pending update area (parent coordinates), empty when none.
  Rect PendingUpdate() const { return pending_; }
  Rect BoundsInParent() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  // What reached the screen, client-sized.
  const TBitmap& Surface() const { return surface_; }

  std::vector<Rect> invalidations;  // parent coordinates, as asked
  std::vector<Rect> paints;         // client coordinates, as handed to the client
  std::vector<Rect> presented;      // client coordinates
  int wholeInvalidations = 0;
  // Called while the client presents, as a paint in progress.
  std::function<void()> onPresent;

 private:
  IControlClient* client_ = nullptr;
  int left_, top_, width_, height_;
  bool aligned_ = false;
  Rect pending_;
  TBitmap surface_;
  std::thread::id main_;
};

}  // namespace imagesaver::headless
