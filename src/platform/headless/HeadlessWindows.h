#pragma once
// The headless port's window shells: in-memory saver windows over one
// in-memory surface. What the windows do and are asked is kept in one
// record owned by the shells, so a test or tool sees it whichever window
// the start-up made, and delivers input or closes the window through it
// as a port's message loop would.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ImageConfigFormP/ConfigFormView.h"
#include "host/WindowShells.h"
#include "platform/headless/HeadlessControl.h"

namespace imagesaver::headless {

struct HeadlessWindowState {
  bool visible = false;
  int shows = 0;
  int closes = 0;
  int taskbarHides = 0;
  TWindowHandle handle = 0x1234;
  // The frame a preview window has around its client area.
  int frameAcross = 8, frameDown = 27;
  // The preview's host window; nothing when it is gone.
  std::optional<Rect> hostRect;
  std::vector<TFormBounds> bounds;
  // The form on the window that exists now (null when none).
  IFormEvents* events = nullptr;
  // What the window's message loop does; it returns when the window has closed.
  std::function<void()> messageLoop;

  // The port's side: an input message reaches the application; answers
  // whether the form kept it from being dispatched.
  bool Deliver(const TAppMessage& message) { return events ? events->ApplicationMessage(message) : false; }
  // The system asks the window to close.
  void AskToClose() {
    if (events) events->CloseQuery();
  }
};

class HeadlessWindowShells : public IWindowShells {
 public:
  explicit HeadlessWindowShells(HeadlessControl& surface) : surface_(surface) {}

  std::unique_ptr<ISaverWindow> CreateFullscreenWindow() override;
  std::unique_ptr<ISaverPreviewWindow> CreatePreviewWindow(TWindowHandle host) override;
  // None unless a test gives one.
  std::unique_ptr<ISettingsWindow> CreateSettingsWindow() override {
    return settingsWindow ? settingsWindow() : nullptr;
  }

  HeadlessWindowState state;
  std::function<std::unique_ptr<ISettingsWindow>()> settingsWindow;
  // The monitors beside the primary one (the surface given), which the
  // full-screen window also covers.
  std::vector<HeadlessControl*> otherMonitors;
  // The last preview window was asked for with this host.
  std::optional<TWindowHandle> previewHost;

 private:
  HeadlessControl& surface_;
};

}  // namespace imagesaver::headless
