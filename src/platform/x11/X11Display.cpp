#include "platform/x11/X11Display.h"

#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>

namespace imagesaver::x11 {
namespace {

std::vector<::Window> gWatched;
// Requests from this serial on are being checked (see Refused).
bool gTrapping = false;
unsigned long gTrapFirst = 0;
int gTrapped = 0;

int OnError(::Display* display, XErrorEvent* e) {
  // xscreensaver kills and restarts its hacks freely: a window that went
  // away ends the saver quietly.
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) &&
      std::find(gWatched.begin(), gWatched.end(), e->resourceid) != gWatched.end())
    ::_exit(0);
  if (gTrapping && e->serial >= gTrapFirst) ++gTrapped;
  // Anything else is not worth ending the show for.
  return 0;
}

int OnIoError(::Display*) { ::_exit(0); }

}  // namespace

X11Display::X11Display(const std::string& name) {
  display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display_) return;
  XSetErrorHandler(&OnError);
  XSetIOErrorHandler(&OnIoError);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  // A server on another machine cannot share our memory.
  const char* dn = DisplayString(display_);
  const bool local = dn && (dn[0] == ':' || std::string(dn).rfind("unix:", 0) == 0);
  hasShm_ = local && XShmQueryVersion(display_, &major, &minor, &pixmaps);
}

X11Display::~X11Display() {
  if (display_) XCloseDisplay(display_);
}

void X11Display::EndWhenGone(::Window window) { gWatched.push_back(window); }

bool X11Display::Refused(const std::function<void()>& requests) {
  XSync(display_, False);
  gTrapping = true;
  gTrapFirst = NextRequest(display_);
  gTrapped = 0;
  requests();
  XSync(display_, False);
  gTrapping = false;
  return gTrapped > 0;
}

std::vector<Monitor> X11Display::Monitors() {
  const Rect screen(0, 0, DisplayWidth(display_, Screen()), DisplayHeight(display_, Screen()));
  std::vector<Monitor> found;
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(display_, &event, &error) && XRRQueryVersion(display_, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int n = 0;
    if (XRRMonitorInfo* m = XRRGetMonitors(display_, Root(), True, &n)) {
      for (int i = 0; i < n; ++i)
        found.push_back(Monitor{Rect(m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height), m[i].primary != 0});
      XRRFreeMonitors(m);
    }
  }
  // Screens joined by Xinerama may show as one monitor to RandR.
  if (ArrangeMonitors(found, screen).size() <= 1 && XineramaIsActive(display_)) {
    int n = 0;
    if (XineramaScreenInfo* s = XineramaQueryScreens(display_, &n)) {
      std::vector<Monitor> screens;
      for (int i = 0; i < n; ++i)
        screens.push_back(
            Monitor{Rect(s[i].x_org, s[i].y_org, s[i].x_org + s[i].width, s[i].y_org + s[i].height), i == 0});
      XFree(s);
      if (ArrangeMonitors(screens, screen).size() > 1) found = std::move(screens);
    }
  }
  return ArrangeMonitors(found, screen);
}

Rect X11Display::PrimaryMonitor() { return Monitors().front().bounds; }

std::vector<std::uint8_t> X11Display::IccProfile(std::size_t maxBytes) {
  const Atom atom = XInternAtom(display_, "_ICC_PROFILE", True);
  if (atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::uint8_t> profile;
  // The length is asked for in 32-bit units; a profile longer than that
  // leaves bytes after it and is not used.
  if (XGetWindowProperty(display_, Root(), atom, 0, static_cast<long>(maxBytes / 4), False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 8 && after == 0)
    profile.assign(data, data + count);
  if (data) XFree(data);
  return profile;
}

}  // namespace imagesaver::x11
