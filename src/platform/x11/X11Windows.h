#pragma once
// The saver's windows on X11, as the shared start-up asks for them:
//  - standing alone, one borderless window over every monitor that takes
//    the keyboard and the mouse, the slideshow on the primary monitor (or
//    one on each monitor, as the settings ask);
//  - inside xscreensaver (or on the root window), the window it was given,
//    whose input belongs to xscreensaver: nothing there ends the saver;
//  - the preview, a child window over the whole host window.
// A window the saver was given that goes away ends the program with exit
// code 0.
#include <X11/Xlib.h>

#include <memory>

#include "host/SaverSystem.h"
#include "host/WindowShells.h"
#include "platform/posix/PosixMainLoop.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Surface.h"

namespace imagesaver::x11 {

// The system side of a saver on X11: the cursor of the saver's own window;
// there is no saver-running flag to set and no window to bring back.
class X11SaverSystem : public ISaverSystem {
 public:
  explicit X11SaverSystem(std::uint64_t seed) : seed_(seed) {}
  void SetScreenSaverRunning(bool) override {}
  // Counted like the Windows cursor: hidden while the count is below 0.
  void ShowCursor(bool show) override;
  TWindowHandle GetForegroundWindow() override { return 0; }
  void SetForegroundWindow(TWindowHandle) override {}
  std::uint64_t ClockSeed() override { return seed_; }

  // The window whose cursor the saver hides (0: none of its own).
  void SetCursorWindow(::Display* display, ::Window window);
  bool CursorHidden() const { return count_ < 0; }

 private:
  void Apply();
  std::uint64_t seed_;
  int count_ = 0;
  ::Display* display_ = nullptr;
  ::Window window_ = 0;
  Cursor blank_ = 0;
};

class X11WindowShells : public IWindowShells {
 public:
  // target: the window to draw into instead of a window of our own (0: none).
  X11WindowShells(X11Display& display, posix::PosixMainLoop& loop, X11SaverSystem& system, ::Window target);
  ~X11WindowShells() override;

  std::unique_ptr<ISaverWindow> CreateFullscreenWindow() override;
  std::unique_ptr<ISaverPreviewWindow> CreatePreviewWindow(TWindowHandle host) override;
  // No settings dialog on X11: the settings file is the author's.
  std::unique_ptr<ISettingsWindow> CreateSettingsWindow() override;
  // Ends the run as the saver's own input does, without asking anything:
  // the system is ending the saver.
  void CloseCurrent();

  class Window;
  // The frames the last window presented, and their seconds; the monitors
  // it was laid out on.
  long frames = 0;
  double frameSeconds = 0;
  std::size_t monitors = 0;

 private:
  friend class Window;
  void Pump();

  X11Display& display_;
  posix::PosixMainLoop& loop_;
  X11SaverSystem& system_;
  ::Window target_;
  Window* current_ = nullptr;
};

}  // namespace imagesaver::x11
