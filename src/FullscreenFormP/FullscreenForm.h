#pragma once
// The full-screen saver window's logic: it enters the saver-running state
// when shown, runs the slideshow and the music, watches every input message
// of the application before it is dispatched, and closes (after the saver
// password where one is in force) when the configured input arrives.
#include <cstdint>
#include <functional>
#include <memory>

#include "FullscreenFormP/RunDaskelscreen.h"
#include "FullscreenFormP/FormMusic.h"
#include "QelScreensaverClass/Screensaver.h"
#include "host/SaverSystem.h"
#include "host/Timer.h"

namespace imagesaver {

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
constexpr std::uint32_t kSysCommandScreenSave = 0xF140;

// The window a form runs in, as the port provides it.
class IFormWindow {
 public:
  virtual ~IFormWindow() = default;
  virtual bool Visible() = 0;
  // Closes the window; the port calls the form's FormClose as it closes.
  virtual void Close() = 0;
  // Keeps the application off the taskbar.
  virtual void HideTaskbarWindow() = 0;
  virtual TWindowHandle Handle() = 0;
};

struct TFullscreenHost {
  IFormWindow& Window;
  // The surface, services and settings the slideshow runs with.
  TSlideshowWindow& Slideshow;
  TScreensaver& Saver;
  ISaverSystem& System;
  // The background music; null runs the saver without it.
  IFormMusic* Music = nullptr;
  // Answers whether the saver may close (window, show cursor).
  std::function<bool(TWindowHandle, bool)> VerifySaverPassword;
};

class TFullscreenForm {
 public:
  // Creates the form (FormCreate runs here) and its mouse timer.
  explicit TFullscreenForm(TFullscreenHost host);
  ~TFullscreenForm();
  TFullscreenForm(const TFullscreenForm&) = delete;
  TFullscreenForm& operator=(const TFullscreenForm&) = delete;

  void FormCreate();
  void FormShow();
  void FormClose();
  void MouseTimerTimer();
  void ApplicationEvents1Message(const TAppMessage& Msg, bool& Handled);
  void TryClose();

  static constexpr std::int32_t kMouseMoveAllowance = 6;
  static constexpr std::uint32_t kMouseTimerInterval = 2000;

  std::int32_t MouseMoveAllowance = 0;
  std::unique_ptr<ITimer> MouseTimer;
  TRunDaskelscreen* Runner() const { return FRunner.get(); }

 private:
  const TSaverSetting& Settings() const { return FHost.Saver.Settings; }

  TFullscreenHost FHost;
  std::unique_ptr<TRunDaskelscreen> FRunner;
  bool FClosed = false;
};

}  // namespace imagesaver
