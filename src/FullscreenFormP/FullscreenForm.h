#pragma once
// The full-screen saver window's logic: it enters the saver-running state
// when shown, runs the slideshow and the music, watches every input message
// of the application before it is dispatched, and closes (after the saver
// password where one is in force) when the configured input arrives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FullscreenFormP/RunDaskelscreen.h"
#include "FullscreenFormP/FormMusic.h"
#include "QelScreensaverClass/Screensaver.h"
#include "host/SaverSystem.h"
#include "host/Timer.h"
#include "host/WindowShells.h"

namespace imagesaver {

struct TFullscreenHost {
  IFormWindow& Window;
  // The surfaces, services and settings the slideshows run with, one show
  // for each (the primary monitor's first); never empty.
  std::vector<TSlideshowWindow*> Slideshows;
  TScreensaver& Saver;
  ISaverSystem& System;
  // The background music; null runs the saver without it.
  IFormMusic* Music = nullptr;
  // Answers whether the saver may close (window, show cursor).
  std::function<bool(TWindowHandle, bool)> VerifySaverPassword;
  // Opens the folder of a picture with the picture selected; null: nothing.
  std::function<void(const std::string&)> ShowInFolder;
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
  // Answers whether the window closed.
  bool TryClose();
  // A key of an interactive show (OnlyEscKeyExit and Interactive on).
  void SteeringKey(std::uint32_t key);

  static constexpr std::int32_t kMouseMoveAllowance = 6;
  static constexpr std::uint32_t kMouseTimerInterval = 2000;

  std::int32_t MouseMoveAllowance = 0;
  std::unique_ptr<ITimer> MouseTimer;
  // The show on the primary monitor; null before the form has shown.
  TRunDaskelscreen* Runner() const { return FRunners.empty() ? nullptr : FRunners.front().get(); }
  const std::vector<std::unique_ptr<TRunDaskelscreen>>& Runners() const { return FRunners; }

 private:
  const TSaverSetting& Settings() const { return FHost.Saver.Settings; }

  TFullscreenHost FHost;
  std::vector<std::unique_ptr<TRunDaskelscreen>> FRunners;
  bool FClosed = false;
};

}  // namespace imagesaver
