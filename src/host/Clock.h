#pragma once
// Time as the core sees it: a millisecond tick count and a sleep. The
// headless port's clock is virtual, so tests see exact frame times.
#include <cstdint>

namespace imagesaver {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since some start, wrapping at 2^32 like GetTickCount.
  virtual std::uint32_t GetTickCount() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

}  // namespace imagesaver
