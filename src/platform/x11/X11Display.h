#pragma once
// The connection to the X server and what the saver asks of it: the
// monitors (RandR 1.5, else Xinerama, else the screen), whether shared
// memory images can be used, and an end at once (exit code 0) when a
// window the saver draws into goes away.
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Geometry.h"
#include "platform/x11/MonitorList.h"

namespace imagesaver::x11 {

class X11Display {
 public:
  // Opens the display named (empty: $DISPLAY); Ok() tells whether it opened.
  explicit X11Display(const std::string& name);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool Ok() const { return display_ != nullptr; }
  ::Display* Get() const { return display_; }
  int Screen() const { return DefaultScreen(display_); }
  ::Window Root() const { return RootWindow(display_, Screen()); }
  // The monitors, in root coordinates, the primary first, each area once;
  // at least one.
  std::vector<Monitor> Monitors();
  // The primary monitor (or the first).
  Rect PrimaryMonitor();
  // The colour profile a colour manager put on the root window
  // (_ICC_PROFILE); empty when there is none or it is over maxBytes.
  std::vector<std::uint8_t> IccProfile(std::size_t maxBytes);
  bool HasShm() const { return hasShm_; }
  // The server refused a shared memory image: plain images from now on.
  void DropShm() { hasShm_ = false; }
  // Sends the requests and waits for the server: true when it refused any.
  bool Refused(const std::function<void()>& requests);
  // The process ends with exit code 0 as soon as the server says the
  // window no longer exists (or the connection is lost).
  static void EndWhenGone(::Window window);

 private:
  ::Display* display_ = nullptr;
  bool hasShm_ = false;
};

}  // namespace imagesaver::x11
