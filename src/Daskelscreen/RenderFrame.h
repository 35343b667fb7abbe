#pragma once
// Composing one frame of a running transition: the outgoing picture, part of
// the incoming one as the style and the progress dictate, and the
// invalidation of what changed. The display component calls this every time
// its progress changes.
#include <cstdint>
#include <functional>

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

namespace imagesaver {

// A transition style number 0..127, stored in one byte.
using TShowStyle = std::uint8_t;

struct FrameContext {
  const TBitmap* oldBitmap = nullptr;  // outgoing picture
  const TBitmap* newBitmap = nullptr;  // incoming picture, same size
  TBitmap* frame = nullptr;            // the frame being composed, same size
  std::uint8_t* progress = nullptr;    // 0..100; style 0 without a custom draw sets it to 100
  int style = 0;                       // above 127 nothing is drawn after the outgoing picture
  int step = 4;                        // 1..100, sets the blinds' snapping band
  bool painting = false;               // a paint is in progress: no immediate repaint

  std::function<void(const Rect&)> invalidate;  // a rectangle in picture coordinates
  std::function<void()> update;                 // repaint what was invalidated, now
  // The component's events; empty when not set.
  std::function<void()> onBeforeNewFrame;
  std::function<void()> onAfterNewFrame;
  std::function<void()> onCustomDraw;
};

void RenderFrame(FrameContext& f);

}  // namespace imagesaver
