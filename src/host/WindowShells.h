#pragma once
// The saver's windows as a port makes them. The core creates the window of
// the run mode through the port's table of window shells, puts its form
// logic on it and runs the port's message loop; the port owns the system
// window, its surface and its messages, and holds no saver logic.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/Geometry.h"
#include "host/Control.h"
#include "host/SaverSystem.h"

namespace imagesaver {

class ISettingsWindow;

// An application message as the input rules see it. The port translates its
// own messages; everything the rules do not watch is Other.
struct TAppMessage {
  enum Kind : std::uint8_t { Other, MouseMove, LButtonDown, RButtonDown, MButtonDown, KeyDown, SysKeyDown, SysCommand };
  Kind kind = Other;
  // The virtual key (KeyDown, SysKeyDown) or the command without its low
  // four bits (SysCommand).
  std::uint32_t key = 0;
};

constexpr std::uint32_t kVirtualKeyEscape = 27;
constexpr std::uint32_t kVirtualKeySpace = 0x20;
constexpr std::uint32_t kVirtualKeyPageUp = 0x21;
constexpr std::uint32_t kVirtualKeyPageDown = 0x22;
constexpr std::uint32_t kVirtualKeyLeft = 0x25;
constexpr std::uint32_t kVirtualKeyUp = 0x26;
constexpr std::uint32_t kVirtualKeyRight = 0x27;
constexpr std::uint32_t kVirtualKeyDown = 0x28;
constexpr std::uint32_t kSysCommandScreenSave = 0xF140;

// The window a form runs in, as the form sees it.
class IFormWindow {
 public:
  virtual ~IFormWindow() = default;
  virtual bool Visible() = 0;
  // Closes the window; the port tells the form (IFormEvents::Closing) as it closes.
  virtual void Close() = 0;
  // Keeps the application off the taskbar.
  virtual void HideTaskbarWindow() = 0;
  virtual TWindowHandle Handle() = 0;
};

struct TFormBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TFormBounds&, const TFormBounds&) = default;
};

// What the preview needs of its window besides the slideshow surface.
class IPreviewWindow : public virtual IFormWindow {
 public:
  // The client size of a window of the given outer size, with the form's frame.
  virtual void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) = 0;
  // The host's window rectangle; nothing when the host is gone.
  virtual std::optional<Rect> HostWindowRect() = 0;
  virtual void SetBounds(const TFormBounds& bounds) = 0;
};

// What a saver window delivers to the form on it, on the main thread.
class IFormEvents {
 public:
  virtual ~IFormEvents() = default;
  // Every input message the application takes, before it is dispatched;
  // true keeps it from being dispatched.
  virtual bool ApplicationMessage(const TAppMessage& message) = 0;
  // Something outside asks the window to close (the system's close command).
  virtual void CloseQuery() = 0;
  // The window closes.
  virtual void Closing() = 0;
};

// A window the slideshow runs in.
class ISaverWindow : public virtual IFormWindow {
 public:
  // The surface the slideshow fills (on a window over several monitors,
  // the primary monitor's part of it).
  virtual IControl& Surface() = 0;
  // A surface for each monitor the window covers, the primary monitor's
  // (Surface()) first. A surface no slideshow fills stays black.
  virtual std::vector<IControl*> MonitorSurfaces() { return {&Surface()}; }
  // The form on the window; null detaches it.
  virtual void SetEvents(IFormEvents* events) = 0;
  // Puts the window on screen (in front, with the keyboard's focus, for a
  // window of its own).
  virtual void Show() = 0;
  // Runs the application's message loop until the window has closed.
  virtual void RunMessageLoop() = 0;
};

class ISaverPreviewWindow : public ISaverWindow, public IPreviewWindow {};

// One table per port: how it makes each main window. A null result means
// the port has no such window (or could not make it); the run then ends.
class IWindowShells {
 public:
  virtual ~IWindowShells() = default;
  // The borderless full-screen window, over every monitor.
  virtual std::unique_ptr<ISaverWindow> CreateFullscreenWindow() = 0;
  // The preview window, a child of the host window (0: a window of its own).
  // Null also when the host names no window.
  virtual std::unique_ptr<ISaverPreviewWindow> CreatePreviewWindow(TWindowHandle host) = 0;
  // The settings dialog's window.
  virtual std::unique_ptr<ISettingsWindow> CreateSettingsWindow() = 0;
};

}  // namespace imagesaver
