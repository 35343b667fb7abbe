#pragma once
// The colour profile the system keeps for the display: X11's _ICC_PROFILE
// property of the root window, the monitor's profile on Windows. Pictures
// whose files describe their colours are converted to it.
#include <cstdint>
#include <vector>

namespace imagesaver {

class IDisplayProfile {
 public:
  virtual ~IDisplayProfile() = default;
  // The profile's bytes as the system keeps them; empty when it names none
  // (pictures then go to sRGB).
  virtual std::vector<std::uint8_t> Read() = 0;
};

}  // namespace imagesaver
