#pragma once
// Records what the saver asked of the system: the saver-running flag, each
// cursor call and each window brought to the front; answers the foreground
// window and clock seed it is given.
#include <vector>

#include "host/SaverSystem.h"

namespace imagesaver::headless {

class FakeSaverSystem : public ISaverSystem {
 public:
  void SetScreenSaverRunning(bool running) override { runningCalls.push_back(running); }
  void ShowCursor(bool show) override { cursorCalls.push_back(show); }
  TWindowHandle GetForegroundWindow() override { return foreground; }
  void SetForegroundWindow(TWindowHandle window) override { broughtToFront.push_back(window); }
  std::uint64_t ClockSeed() override { return seed; }

  std::vector<bool> runningCalls;
  std::vector<bool> cursorCalls;
  std::vector<TWindowHandle> broughtToFront;
  TWindowHandle foreground = 0;
  std::uint64_t seed = 0;
};

}  // namespace imagesaver::headless
