/*
 * Supplies full-screen and preview windows that share one class and write what happens to them
 * into the state record of the shells. The windows hold references to that record and to the
 * surfaces, so both must outlive them. Input and close requests travel the other way, from the
 * record through its events pointer to the form.
 */
#include "platform/headless/HeadlessWindows.h"

namespace imagesaver::headless {
namespace {

class HeadlessSaverWindow : public ISaverPreviewWindow {
 public:
  HeadlessSaverWindow(HeadlessWindowState& state, HeadlessControl& surface, std::vector<HeadlessControl*> others = {})
      : state_(state), surface_(surface), others_(std::move(others)) {}
  // Once the window is gone, Deliver and AskToClose on the record find no form and do nothing.
  ~HeadlessSaverWindow() override { state_.events = nullptr; }

  bool Visible() override { return state_.visible; }
  void Close() override {
    ++state_.closes;
    state_.visible = false;
    // The form is told after visible is cleared, so it already sees a hidden window.
    if (state_.events) state_.events->Closing();
  }
  void HideTaskbarWindow() override { ++state_.taskbarHides; }
  TWindowHandle Handle() override { return state_.handle; }
  void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) override {
    // With the default frame of 8 by 27, an outer size of 160 by 120 leaves a client area of 152
    // by 93.
    clientWidth = width - state_.frameAcross;
    clientHeight = height - state_.frameDown;
  }
  std::optional<Rect> HostWindowRect() override { return state_.hostRect; }
  // The in-memory surface keeps its size: the host (or the in-memory
  // screen) clips the window to it.
  void SetBounds(const TFormBounds& b) override { state_.bounds.push_back(b); }
  IControl& Surface() override { return surface_; }
  std::vector<IControl*> MonitorSurfaces() override {
    std::vector<IControl*> all{&surface_};
    all.insert(all.end(), others_.begin(), others_.end());
    return all;
  }
  void SetEvents(IFormEvents* events) override { state_.events = events; }
  void Show() override {
    ++state_.shows;
    state_.visible = true;
  }
  void RunMessageLoop() override {
    // The first message a window on screen gets: its paint.
    for (IControl* monitor : MonitorSurfaces()) {
      // Update paints only what is pending, so each surface is invalidated first. With no
      // messageLoop set, the call returns right after these paints.
      monitor->Invalidate();
      monitor->Update();
    }
    if (state_.messageLoop) state_.messageLoop();
  }

 private:
  HeadlessWindowState& state_;
  HeadlessControl& surface_;
  std::vector<HeadlessControl*> others_;
};

}  // namespace

std::unique_ptr<ISaverWindow> HeadlessWindowShells::CreateFullscreenWindow() {
  return std::make_unique<HeadlessSaverWindow>(state, surface_, otherMonitors);
}

std::unique_ptr<ISaverPreviewWindow> HeadlessWindowShells::CreatePreviewWindow(TWindowHandle host) {
  previewHost = host;
  return std::make_unique<HeadlessSaverWindow>(state, surface_);
}

}  // namespace imagesaver::headless
