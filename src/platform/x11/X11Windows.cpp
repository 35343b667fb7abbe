// Before Xlib, whose macros (Button1) would rename the dialog's controls.
#include "ImageConfigFormP/ConfigFormView.h"
#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <optional>
#include <vector>

#include "PreviewFormP/PreviewForm.h"

namespace imagesaver::x11 {
namespace {

// The Windows virtual key of a key, as far as the input rules care: Escape
// is 27, Alt is 18, letters and digits are their upper-case characters.
std::uint32_t VirtualKey(KeySym sym) {
  // Latin letters and digits have their ASCII codes as key symbols, so q becomes 'A' + 16 = 'Q',
  // and the capitals and digits pass unchanged.
  if (sym >= XK_a && sym <= XK_z) return static_cast<std::uint32_t>('A' + (sym - XK_a));
  if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) return static_cast<std::uint32_t>(sym);
  switch (sym) {
    case XK_Escape: return 27;
    case XK_Return: return 13;
    case XK_space: return 32;
    case XK_Tab: return 9;
    case XK_BackSpace: return 8;
    case XK_Left: case XK_KP_Left: return 0x25;
    case XK_Up: case XK_KP_Up: return 0x26;
    case XK_Right: case XK_KP_Right: return 0x27;
    case XK_Down: case XK_KP_Down: return 0x28;
    case XK_Page_Up: case XK_KP_Page_Up: return 0x21;
    case XK_Page_Down: case XK_KP_Page_Down: return 0x22;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return 18;
    case XK_Shift_L:
    case XK_Shift_R: return 16;
    case XK_Control_L:
    case XK_Control_R: return 17;
    // A key without an entry, such as F1, is still delivered as a key press, under this one code.
    default: return 0xFF;
  }
}

}  // namespace

// ---- the cursor -----------------------------------------------------------------

void X11SaverSystem::ShowCursor(bool show) {
  // Hides and shows are counted, and the cursor is visible while the count is not negative. From
  // 0, two hides give -2; one show gives -1, still hidden, and a second brings the cursor back.
  count_ += show ? 1 : -1;
  Apply();
}

// The count is kept across windows, so a hide asked for before the window existed takes effect
// here. A null display or window only forgets the old one, which must happen before that window is
// destroyed.
void X11SaverSystem::SetCursorWindow(::Display* display, ::Window window) {
  display_ = display;
  window_ = window;
  Apply();
}

void X11SaverSystem::Apply() {
  if (!display_ || !window_) return;
  if (count_ >= 0) {
    XUndefineCursor(display_, window_);
  } else {
    // X has no call to hide a cursor for a window, so it gets one whose 1x1 mask has no bit set
    // and therefore draws nothing. It is made once and reused; the server allows its pixmap to be
    // freed straight away.
    if (!blank_) {
      static char none[1] = {0};
      Pixmap p = XCreateBitmapFromData(display_, window_, none, 1, 1);
      XColor black{};
      blank_ = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
      XFreePixmap(display_, p);
    }
    XDefineCursor(display_, window_, blank_);
  }
  XFlush(display_);
}

// ---- the windows ---------------------------------------------------------------

class X11WindowShells::Window : public ISaverPreviewWindow {
 public:
  // Standalone is our own window over the whole screen and alone passes keys and mouse on. Given
  // belongs to someone else: it is never mapped, resized or destroyed here. Preview is a small
  // window of our own, inside a host or on the root.
  enum Kind { Standalone, Given, Preview };

  Window(X11WindowShells& shells, Kind kind, ::Window window, ::Window host)
      : shells_(shells), kind_(kind), window_(window), host_(host) {
    // The number of surfaces is settled here for the window's life, so pointers handed out by
    // Surface and MonitorSurfaces stay valid. Monitors gives at least one, so front() exists.
    const std::size_t count = OverMonitors() ? shells_.display_.Monitors().size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      owned_.push_back(std::make_unique<X11Surface>(shells_.display_, window_));
      surfaces_.push_back(owned_.back().get());
    }
    shells_.current_ = this;
  }
  ~Window() override {
    shells_.current_ = nullptr;
    // Copied out now because the surfaces die with this window, while the totals are read after
    // the saver has ended. The times are the first surface's, not a sum over the monitors.
    shells_.frames = surfaces_.front()->Frames();
    shells_.frameSeconds = surfaces_.front()->FrameSeconds();
    shells_.monitors = surfaces_.size();
    ::Display* d = shells_.display_.Get();
    if (kind_ != Given) {
      // The cursor code must forget the window first, or a later ShowCursor would send requests
      // for a destroyed one.
      if (kind_ == Standalone) shells_.system_.SetCursorWindow(nullptr, 0);
      XDestroyWindow(d, window_);
    } else {
      // The window lives on without us, so we merely stop listening to it.
      XSelectInput(d, window_, 0);
    }
    XFlush(d);
  }

  void LayOut() {
    XWindowAttributes a{};
    XGetWindowAttributes(shells_.display_.Get(), window_, &a);
    const Rect whole(0, 0, a.width, a.height);
    area_ = whole;
    // Over several monitors (our own window, or the root), a surface for
    // each, the primary's first; a monitor that has gone gets none.
    std::vector<Rect> parts{whole};
    if (OverMonitors()) {
      parts.clear();
      for (const Monitor& m : shells_.display_.Monitors()) parts.push_back(m.bounds.Intersect(whole));
      // The first surface stands for the whole saver in Surface() and in the frame counts, so it
      // gets the full window when its monitor lies outside it.
      if (parts.front().IsEmpty()) parts.front() = whole;
    }
    // With three surfaces and two monitors left, the third gets an empty rectangle. A monitor
    // beyond the number of surfaces gets none and is painted black as outside area.
    for (std::size_t i = 0; i < surfaces_.size(); ++i) surfaces_[i]->SetBounds(i < parts.size() ? parts[i] : Rect());
    outside_ = whole;
  }

  // Paints what is pending: the surfaces, and black where none lies.
  void PaintPending() {
    for (X11Surface* surface : surfaces_) surface->PaintPending();
    // FillOutside leaves out the surfaces' bounds, so the black never covers a picture.
    if (!outside_.IsEmpty()) {
      X11Surface::FillOutside(surfaces_, outside_.Intersect(area_));
      outside_ = Rect();
      XFlush(shells_.display_.Get());
    }
  }

  bool Visible() override { return !closing_; }
  void Close() override {
    // A key, a signal and a vanished window can each ask for the close; the first one wins. The
    // flag is set before the calls below, so a Close made from within Closing returns here. The
    // window itself is destroyed later, by the destructor.
    if (closing_) return;
    closing_ = true;
    // The keyboard and the mouse go back to the user, and the window off the
    // screen, before the music stops: a sound server slow to let go must not
    // hold them.
    if (kind_ == Standalone) {
      ::Display* d = shells_.display_.Get();
      XUngrabKeyboard(d, CurrentTime);
      XUngrabPointer(d, CurrentTime);
      XUnmapWindow(d, window_);
      XFlush(d);
    }
    if (events_) events_->Closing();
    shells_.loop_.Quit();
  }
  void HideTaskbarWindow() override {}
  TWindowHandle Handle() override { return static_cast<TWindowHandle>(window_); }
  void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) override {
    // No frame: the client area is the window.
    clientWidth = width;
    clientHeight = height;
  }
  std::optional<Rect> HostWindowRect() override {
    if (!host_) return std::nullopt;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(shells_.display_.Get(), host_, &a)) return std::nullopt;
    return Rect(a.x, a.y, a.x + a.width, a.y + a.height);
  }
  void SetBounds(const TFormBounds& b) override {
    // Just the preview may be moved. X refuses a window of zero width or height, so such bounds
    // are ignored.
    if (kind_ != Preview || b.Width <= 0 || b.Height <= 0) return;
    XMoveResizeWindow(shells_.display_.Get(), window_, b.Left, b.Top, static_cast<unsigned>(b.Width),
                      static_cast<unsigned>(b.Height));
    // Asks the server for the size, a request it answers after the resize above. If a window
    // manager changes the size later, ConfigureNotify brings us back to LayOut.
    LayOut();
  }
  IControl& Surface() override { return *surfaces_.front(); }
  std::vector<IControl*> MonitorSurfaces() override { return {surfaces_.begin(), surfaces_.end()}; }
  void SetEvents(IFormEvents* events) override { events_ = events; }
  void Show() override {
    ::Display* d = shells_.display_.Get();
    // A given window is its owner's to map. For ours the sync matters: a grab or a focus request
    // fails on a window that is not yet viewable.
    if (kind_ != Given) {
      XMapRaised(d, window_);
      XSync(d, False);
    }
    LayOut();
    if (kind_ == Standalone) Grab();
    // Needs the bounds from LayOut, since an invalidation is clipped to them. The painting follows
    // before the loop next waits.
    for (X11Surface* surface : surfaces_) surface->Invalidate();
  }
  void RunMessageLoop() override {
    // If the close came before the loop, entering it could hang: a second Close returns early and
    // would not call Quit again.
    if (!closing_) shells_.loop_.Run();
  }

  void Handle(XEvent& e) {
    if (closing_) return;
    switch (e.type) {
      case Expose:
        if (e.xexpose.window == window_) {
          // Only noted here and painted before the next wait, so a burst of exposes costs one
          // paint. The surfaces clip the rectangle to their own parts, and one that spans two
          // monitors marks both.
          const Rect exposed(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height);
          for (X11Surface* surface : surfaces_) surface->InvalidateParentRect(exposed);
          outside_ = BoundingRect(outside_, exposed);
        }
        return;
      case ConfigureNotify:
        // Events of the preview's host arrive here too, hence the comparison. The standalone
        // window keeps the size it was created with.
        if (e.xconfigure.window == window_ && kind_ != Standalone) LayOut();
        return;
      case DestroyNotify:
        // The window we draw in, or the preview's host, is gone.
        if (e.xdestroywindow.window == window_ || (host_ && e.xdestroywindow.window == host_)) Close();
        return;
      case KeyPress: {
        if (kind_ != Standalone) return;
        // Index 0 is the key without Shift, so a letter gives the same code whether Shift is held
        // or not.
        const KeySym sym = XLookupKeysym(&e.xkey, 0);
        const std::uint32_t key = VirtualKey(sym);
        // With Alt held (or Alt itself) it is a system key, as on Windows.
        const bool alt = (e.xkey.state & Mod1Mask) != 0 || key == 18;
        Deliver(TAppMessage{alt ? TAppMessage::SysKeyDown : TAppMessage::KeyDown, key});
        return;
      }
      case ButtonPress: {
        if (kind_ != Standalone) return;
        // X numbers the middle button 2 and the right one 3. The wheel arrives as buttons 4 and 5,
        // which become Other.
        const TAppMessage::Kind kind = e.xbutton.button == Button1   ? TAppMessage::LButtonDown
                                       : e.xbutton.button == Button3 ? TAppMessage::RButtonDown
                                       : e.xbutton.button == Button2 ? TAppMessage::MButtonDown
                                                                     : TAppMessage::Other;
        Deliver(TAppMessage{kind, 0});
        return;
      }
      case MotionNotify:
        if (kind_ == Standalone) Deliver(TAppMessage{TAppMessage::MouseMove, 0});
        return;
      default:
        return;
    }
  }


 private:
  // Our own window, or the root: it lies over every monitor.
  bool OverMonitors() const { return kind_ == Standalone || window_ == shells_.display_.Root(); }

  void Deliver(const TAppMessage& m) {
    // Input that comes before SetEvents has nobody to go to and is dropped.
    if (events_) events_->ApplicationMessage(m);
  }
  // The saver's window takes the keyboard and the mouse, as the system's
  // topmost saver window does on Windows; a window manager may hold them
  // for a moment after the window appears.
  void Grab() {
    ::Display* d = shells_.display_.Get();
    // Tries for about a second, 50 times 20 ms, until both grabs succeed in the same round; asking
    // again for one we already hold does no harm. After that the saver goes on without them.
    for (int i = 0; i < 50; ++i) {
      const int k = XGrabKeyboard(d, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
      const int p = XGrabPointer(d, window_, True, ButtonPressMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                                 None, None, CurrentTime);
      if (k == GrabSuccess && p == GrabSuccess) break;
      shells_.loop_.Sleep(20);
    }
    // A window manager gives no focus to an override-redirect window, so we take it ourselves.
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
  }

  X11WindowShells& shells_;
  Kind kind_;
  ::Window window_;
  ::Window host_;
  // The same surfaces in the same order: this list owns them, the next is the plain pointers
  // FillOutside takes.
  std::vector<std::unique_ptr<X11Surface>> owned_;
  std::vector<X11Surface*> surfaces_;
  // The window's area, and the part of it to paint black where no surface lies.
  Rect area_, outside_;
  IFormEvents* events_ = nullptr;
  bool closing_ = false;
};

X11WindowShells::X11WindowShells(X11Display& display, posix::PosixMainLoop& loop, X11SaverSystem& system,
                                 ::Window target)
    : display_(display), loop_(loop), system_(system), target_(target) {
  loop_.Watch(ConnectionNumber(display_.Get()), [this] { Pump(); });
  // Calls that wait for a reply can read events into Xlib's own queue, after which the connection
  // stays silent and Watch would not wake us. So the queue is emptied before each wait, then what
  // those events exposed is painted, then the requests are sent.
  loop_.SetBeforeWait([this] {
    Pump();
    if (current_) current_->PaintPending();
    XFlush(display_.Get());
  });
}

X11WindowShells::~X11WindowShells() { loop_.SetBeforeWait(nullptr); }

void X11WindowShells::Pump() {
  ::Display* d = display_.Get();
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    // With no window open, events are still taken off the queue and dropped.
    if (current_) current_->Handle(e);
  }
}

void X11WindowShells::CloseCurrent() {
  // Without an open window there is nothing to close, and the call has no effect.
  if (current_) current_->Close();
}

std::unique_ptr<ISaverWindow> X11WindowShells::CreateFullscreenWindow() {
  ::Display* d = display_.Get();
  if (target_) {
    // Set before the first request for the window, so that a target already gone ends the process
    // quietly instead of raising an X error.
    X11Display::EndWhenGone(target_);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, target_, &a)) return nullptr;
    // No keys or buttons are asked for, as the input there belongs to the window's owner.
    XSelectInput(d, target_, ExposureMask | StructureNotifyMask);
    return std::make_unique<Window>(*this, Window::Given, target_, 0);
  }
  const int screen = display_.Screen();
  XSetWindowAttributes attributes{};
  // Keeps the window manager from moving or framing the window: it stays at 0,0, so the monitors'
  // root coordinates serve as window coordinates in LayOut.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(d, screen);
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
  const ::Window w =
      XCreateWindow(d, display_.Root(), 0, 0, static_cast<unsigned>(DisplayWidth(d, screen)),
                    static_cast<unsigned>(DisplayHeight(d, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XStoreName(d, w, "Screen Show");
  // Applies a cursor hidden earlier before the window is first shown.
  system_.SetCursorWindow(d, w);
  return std::make_unique<Window>(*this, Window::Standalone, w, 0);
}

// There is no settings dialog here; the caller gets null.
std::unique_ptr<ISettingsWindow> X11WindowShells::CreateSettingsWindow() { return nullptr; }

std::unique_ptr<ISaverPreviewWindow> X11WindowShells::CreatePreviewWindow(TWindowHandle host) {
  ::Display* d = display_.Get();
  ::Window parent = display_.Root();
  // A host of 0 makes the preview a window of its own on the root.
  if (host) {
    X11Display::EndWhenGone(host);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, host, &a)) return nullptr;
    // A host that goes away takes the preview with it.
    XSelectInput(d, host, StructureNotifyMask);
    parent = host;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, display_.Screen());
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const ::Window w = XCreateWindow(d, parent, 0, 0, TPreviewForm::kDesignedWidth, TPreviewForm::kDesignedHeight, 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(d, w, "PreviewForm");
  // Destroying a host destroys its children as well, so our own window can vanish without a
  // request from us.
  X11Display::EndWhenGone(w);
  return std::make_unique<Window>(*this, Window::Preview, w, host);
}

}  // namespace imagesaver::x11
