/*
 * Turns layout changes and invalidation requests into one pending rectangle in parent coordinates,
 * which Update clips to the control, shifts to client coordinates and hands to the client as a
 * paint. The client answers through Present, which copies its picture onto the surface. Without a
 * client, sizes and the surface are still kept up, but no paint is delivered.
 */
#include "platform/headless/HeadlessControl.h"

#include <algorithm>

namespace imagesaver::headless {

HeadlessControl::HeadlessControl(int left, int top, int width, int height)
    : left_(left), top_(top), width_(std::max(width, 0)), height_(std::max(height, 0)),
      main_(std::this_thread::get_id()) {
  surface_.SetSize(width_, height_);
}

void HeadlessControl::SetClientSize(int width, int height) {
  if (aligned_) return;
  SetBounds(left_, top_, width, height);
}

void HeadlessControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool resized = width != width_ || height != height_;
  if (!resized && left == left_ && top == top_) return;
  // The old place is invalidated before the fields change, because the parent must repaint what
  // the control uncovers; Invalidate below adds the new place.
  InvalidateParentRect(BoundsInParent());
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (resized) {
    TBitmap grown(width_, height_);
    Draw(grown, 0, 0, surface_);
    surface_ = std::move(grown);
  }
  Invalidate();
  // Told last, so the client finds the new size and surface already in place.
  if (resized && client_ != nullptr) client_->WMSize();
}

void HeadlessControl::InvalidateParentRect(const Rect& r) {
  invalidations.push_back(r);
  pending_ = BoundingRect(pending_, r);
}

void HeadlessControl::Invalidate() {
  ++wholeInvalidations;
  InvalidateParentRect(BoundsInParent());
}

void HeadlessControl::Update() {
  const Rect mine = pending_.Intersect(BoundsInParent());
  // Cleared before WMPaint, so an invalidation made while painting survives for the next Update.
  pending_ = Rect();
  if (mine.IsEmpty() || client_ == nullptr) return;
  // With the control at (10, 5), a parent point (12, 8) becomes client point (2, 3).
  const Rect r = mine.Offset(-left_, -top_);
  paints.push_back(r);
  client_->WMPaint(r);
}

void HeadlessControl::Present(const TBitmap& composition, const Rect& area, bool transparent,
                              TColor transparentColor) {
  presented.push_back(area);
  const Rect a = area.Intersect(surface_.Bounds()).Intersect(composition.Bounds());
  if (!a.IsEmpty()) {
    if (!transparent) {
      CopyRect(surface_, a.left, a.top, composition, a);
    } else {
      TBitmap part(a.Width(), a.Height());
      CopyRect(part, 0, 0, composition, a);
      DrawTransparent(surface_, a.left, a.top, part, transparentColor);
    }
  }
  // Runs even when clipping left nothing to copy.
  if (onPresent) onPresent();
}

void HeadlessControl::MouseEnter() {
  if (client_ != nullptr) client_->CMMouseEnter();
}

void HeadlessControl::MouseLeave() {
  if (client_ != nullptr) client_->CMMouseLeave();
}

bool HeadlessControl::EraseBackground() { return client_ != nullptr && client_->WMEraseBkgnd(); }

}  // namespace imagesaver::headless
