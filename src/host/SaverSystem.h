#pragma once
// The system's side of a running saver: its saver-running flag, the mouse
// cursor, the foreground window and the time that seeds the random generator.
#include <cstdint>

namespace imagesaver {

using TWindowHandle = std::uint32_t;

class ISaverSystem {
 public:
  virtual ~ISaverSystem() = default;
  // Tells the system whether a screen saver runs; the user profile is not
  // updated and the old value is not wanted.
  virtual void SetScreenSaverRunning(bool running) = 0;
  // Shows (true) or hides (false) the cursor, counted like ShowCursor.
  virtual void ShowCursor(bool show) = 0;
  virtual TWindowHandle GetForegroundWindow() = 0;
  // Brings a window back to the front (the one in front before the saver).
  virtual void SetForegroundWindow(TWindowHandle window) = 0;
  // A value taken from the system clock.
  virtual std::uint64_t ClockSeed() = 0;
};

}  // namespace imagesaver
