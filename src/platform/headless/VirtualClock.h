#pragma once
// A clock that moves only when told to: Sleep advances it at once, and tests
// advance it by hand, so frame times come out exact and runs take no time.
#include <atomic>

#include "host/Clock.h"

namespace imagesaver::headless {

class VirtualClock : public IClock {
 public:
  std::uint32_t GetTickCount() override { return now_.load(); }
  void Sleep(std::uint32_t ms) override { now_.fetch_add(ms); }
  void Advance(std::uint32_t ms) { now_.fetch_add(ms); }
  void Set(std::uint32_t ms) { now_.store(ms); }

 private:
  std::atomic<std::uint32_t> now_{0};
};

}  // namespace imagesaver::headless
