/*
 * Draws one client's frames into a rectangle of an X window and keeps track of which part still
 * has to be painted. SetBounds sizes an XImage to that rectangle and marks all of it pending;
 * until then Present returns without drawing. PaintPending hands the pending part to the client in
 * the client's own coordinates, and Present copies composed pixels into the image and sends the
 * changed area to the window. The image lives in a shared segment once a trial put has come back
 * intact, otherwise in ordinary heap memory, and the pixel-writing code is the same for both.
 */
#include "platform/x11/X11Surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "graphics/PixelRows.h"

namespace imagesaver::x11 {
namespace {

// Position of the mask's lowest set bit: 0xFF0000 gives 16, 0xFF gives 0. An empty mask also gives
// 0, where the loop would otherwise never end.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// The thread that constructs the surface is the one IsMainThread answers for. Visual and depth are
// read from the window itself, since images put there must match its depth and it need not use the
// screen's default visual. The display is held by reference and must outlive the surface.
X11Surface::X11Surface(X11Display& display, ::Window window)
    : display_(display), window_(window), main_(std::this_thread::get_id()) {
  ::Display* d = display_.Get();
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window_, &attributes);
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  gc_ = XCreateGC(d, window_, 0, nullptr);
  XSetForeground(d, gc_, BlackPixel(d, display_.Screen()));
  redShift_ = ShiftOf(visual_->red_mask);
  greenShift_ = ShiftOf(visual_->green_mask);
  blueShift_ = ShiftOf(visual_->blue_mask);
}

X11Surface::~X11Surface() {
  FreeImage();
  if (gc_) XFreeGC(display_.Get(), gc_);
}

// Also clears the wait for an outstanding put, because the XSync below covers it.
void X11Surface::FreeImage() {
  if (!image_) return;
  ::Display* d = display_.Get();
  putPending_ = false;
  if (shm_) {
    XShmDetach(d, &segment_);
    // The server must have finished its reads and the detach before the segment is unmapped.
    // XDestroyImage frees only the structure of a shared image, hence the separate shmdt.
    XSync(d, False);
    XDestroyImage(image_);
    ::shmdt(segment_.shmaddr);
  } else {
    // Here the pixel buffer goes with the image, which is why MakeImage takes it from calloc.
    XDestroyImage(image_);
  }
  image_ = nullptr;
  shm_ = false;
}

// Replaces the image with one of the current size. Empty bounds leave none. Each failure on the
// shared path resets image_ to null, which is what leads into the plain image further down.
void X11Surface::MakeImage() {
  FreeImage();
  const int w = bounds_.Width(), h = bounds_.Height();
  if (w <= 0 || h <= 0) return;
  ::Display* d = display_.Get();
  if (display_.HasShm()) {
    image_ = XShmCreateImage(d, visual_, depth_, ZPixmap, nullptr, &segment_, w, h);
    if (image_) {
      segment_.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
      segment_.shmaddr = segment_.shmid >= 0 ? static_cast<char*>(::shmat(segment_.shmid, nullptr, 0)) : nullptr;
      // shmat reports failure as -1, not null; null here means shmget gave no segment.
      if (segment_.shmaddr && segment_.shmaddr != reinterpret_cast<char*>(-1)) {
        image_->data = segment_.shmaddr;
        segment_.readOnly = False;
        // A server that cannot reach our memory (in another IPC namespace,
        // as from a container sharing the display) refuses the attach.
        const bool attached = !display_.Refused([&] { XShmAttach(d, &segment_); });
        shm_ = attached && ServerReadsSegment();
        if (!shm_) {
          if (attached) display_.Refused([&] { XShmDetach(d, &segment_); });
          XDestroyImage(image_);
          image_ = nullptr;
          ::shmdt(segment_.shmaddr);
          // Later resizes then go straight to plain images instead of repeating the trial.
          display_.DropShm();
        }
      } else {
        XDestroyImage(image_);
        image_ = nullptr;
      }
      // Marked for removal now: it goes when the last user detaches, also
      // when the process is killed.
      if (segment_.shmid >= 0) ::shmctl(segment_.shmid, IPC_RMID, nullptr);
    }
  }
  if (!image_) {
    image_ = XCreateImage(d, visual_, depth_, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!image_) return;
    image_->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image_->bytes_per_line) * h, 1));
  }
  // True when a pixel lies in memory as blue, green, red and a fourth byte, so Present can write
  // bytes without XPutPixel.
  bgrx_ = image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst && visual_->red_mask == 0xFF0000 &&
          visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF;
}

// In another IPC namespace the server may have attached some other
// process's segment of the same number, without an error: a few pixels put
// from ours must come back as written.
bool X11Surface::ServerReadsSegment() {
  static constexpr std::uint8_t kProbe[][3] = {
      {0x12, 0x34, 0x56}, {0xA5, 0x5A, 0xC3}, {0xFF, 0x00, 0x80}, {0x0F, 0xF0, 0x3C}};
  const int n = std::min(image_->width, 4);
  // Only colour bits are compared; the unused bits of a pixel may come back different.
  const unsigned long planes = visual_->red_mask | visual_->green_mask | visual_->blue_mask;
  for (int x = 0; x < n; ++x) XPutPixel(image_, x, 0, PixelOf(kProbe[x][0], kProbe[x][1], kProbe[x][2]));
  ::Display* d = display_.Get();
  const Pixmap probe = XCreatePixmap(d, window_, static_cast<unsigned>(n), 1, static_cast<unsigned>(depth_));
  XImage* back = nullptr;
  const bool refused = display_.Refused([&] {
    XShmPutImage(d, probe, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(n), 1, False);
    // Requests are handled in order, so this reads the pixmap after the put above.
    back = XGetImage(d, probe, 0, 0, static_cast<unsigned>(n), 1, AllPlanes, ZPixmap);
  });
  bool same = !refused && back;
  for (int x = 0; same && x < n; ++x)
    same = (XGetPixel(back, x, 0) & planes) == (XGetPixel(image_, x, 0) & planes);
  if (back) XDestroyImage(back);
  XFreePixmap(d, probe);
  return same;
}

unsigned long X11Surface::PixelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  return ((static_cast<unsigned long>(r) << redShift_) & visual_->red_mask) |
         ((static_cast<unsigned long>(g) << greenShift_) & visual_->green_mask) |
         ((static_cast<unsigned long>(b) << blueShift_) & visual_->blue_mask);
}

// A move alone keeps the image, whose pixels are relative to the control. The new image is in
// place before WMSize, so a client that presents from there already draws at the new size.
void X11Surface::SetBounds(const Rect& bounds) {
  const bool resized = bounds.Width() != bounds_.Width() || bounds.Height() != bounds_.Height();
  bounds_ = bounds;
  if (resized || !image_) MakeImage();
  pending_ = bounds_;
  if (resized && client_) client_->WMSize();
}

// One rectangle is kept, so separate invalidations merge into one that covers them all.
void X11Surface::InvalidateParentRect(const Rect& r) { pending_ = BoundingRect(pending_, r.Intersect(bounds_)); }

void X11Surface::FillBlack(const Rect& r) {
  if (r.IsEmpty()) return;
  XFillRectangle(display_.Get(), window_, gc_, r.left, r.top, static_cast<unsigned>(r.Width()),
                 static_cast<unsigned>(r.Height()));
}

void X11Surface::PaintPending() {
  const Rect pending = pending_;
  // Cleared before painting, so that an invalidation made during WMPaint stays for the next call.
  pending_ = Rect();
  if (pending.IsEmpty()) return;
  // Black until a display is on it.
  if (client_)
    client_->WMPaint(pending.Offset(-bounds_.left, -bounds_.top));
  else
    FillBlack(pending);
  XFlush(display_.Get());
}

// Cuts each surface out of what is left of the area. With 1920x1080 and 1280x1024 side by side in
// 3200x1080, a 1280x56 strip remains under the second. The first surface only lends its graphics
// context.
void X11Surface::FillOutside(const std::vector<X11Surface*>& surfaces, const Rect& area) {
  if (surfaces.empty()) return;
  std::vector<Rect> outside{area};
  for (const X11Surface* surface : surfaces) {
    std::vector<Rect> rest;
    for (const Rect& r : outside)
      for (const Rect& part : Subtract(r, surface->bounds_)) rest.push_back(part);
    outside = std::move(rest);
  }
  for (const Rect& r : outside) surfaces.front()->FillBlack(r);
}

// The area is in the control's coordinates and is clipped to both image and composition, which may
// differ in size.
void X11Surface::Present(const TBitmap& composition, const Rect& area, bool transparent, TColor transparentColor) {
  if (!image_) return;
  const Rect a = area.Intersect(Rect(0, 0, image_->width, image_->height)).Intersect(composition.Bounds());
  if (a.IsEmpty()) return;
  // A TColor holds red in its low byte, while rows run blue, green, red: 0x0080FF matches the
  // bytes 00 80 FF.
  const std::uint8_t tb = static_cast<std::uint8_t>(transparentColor >> 16);
  const std::uint8_t tg = static_cast<std::uint8_t>(transparentColor >> 8);
  const std::uint8_t tr = static_cast<std::uint8_t>(transparentColor);
  ::Display* d = display_.Get();
  // The server reads the previous frame from this memory while the next
  // one is composed; it must be done with it before the memory is written.
  if (putPending_) {
    XSync(d, False);
    putPending_ = false;
  }
  for (int y = a.top; y < a.bottom; ++y) {
    const std::uint8_t* s = composition.Row(y) + a.left * 3;
    char* line = image_->data + static_cast<std::size_t>(y) * image_->bytes_per_line;
    if (bgrx_) {
      std::uint8_t* o = reinterpret_cast<std::uint8_t*>(line) + a.left * 4;
      if (!transparent) {
        WidenRow(o, s, a.Width());
      } else {
        for (int x = a.left; x < a.right; ++x, s += 3, o += 4) {
          // A skipped pixel keeps what the image held from earlier frames, and that is sent again
          // with the rectangle.
          if (s[0] == tb && s[1] == tg && s[2] == tr) continue;
          o[0] = s[0];
          o[1] = s[1];
          o[2] = s[2];
          o[3] = 0xFF;
        }
      }
    } else {
      for (int x = a.left; x < a.right; ++x, s += 3) {
        if (transparent && s[0] == tb && s[1] == tg && s[2] == tr) continue;
        XPutPixel(image_, x, y, PixelOf(s[2], s[1], s[0]));
      }
    }
  }
  // From control to window coordinates: column 100 of a control at 1920 lands at 2020.
  const int dx = bounds_.left + a.left, dy = bounds_.top + a.top;
  if (shm_) {
    XShmPutImage(d, window_, gc_, image_, a.left, a.top, dx, dy, static_cast<unsigned>(a.Width()),
                 static_cast<unsigned>(a.Height()), False);
    XFlush(d);
    putPending_ = true;
  } else {
    // Xlib copies these pixels into the request, so the image may be rewritten at once and no wait
    // is noted.
    XPutImage(d, window_, gc_, image_, a.left, a.top, dx, dy, static_cast<unsigned>(a.Width()),
              static_cast<unsigned>(a.Height()));
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  const std::int64_t gap = now - lastPresentNs_;
  // Intervals are counted, not presents: frames at 0, 16 and 32 ms add 2 frames and 0.032 s. The
  // first present, or one after a long pause, only sets a new starting point.
  if (lastPresentNs_ != 0 && gap < 250'000'000) {
    ++frames_;
    frameSeconds_ += static_cast<double>(gap) / 1e9;
  }
  lastPresentNs_ = now;
}

}  // namespace imagesaver::x11
