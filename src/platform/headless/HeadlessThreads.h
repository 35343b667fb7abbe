#pragma once
// The frame threads of the headless port: real threads whose synchronous
// calls the main thread serves. With a virtual clock, each pass of
// ProcessMessages lets a set number of milliseconds pass, so an in-line
// frame loop that pumps messages sees time go by.
#include <cstdint>

#include "platform/headless/VirtualClock.h"
#include "platform/posix/PosixThreads.h"

namespace imagesaver::headless {

class HeadlessThreads : public posix::PosixThreads {
 public:
  explicit HeadlessThreads(VirtualClock* clock = nullptr) : clock_(clock) {}
  void SetIdleStep(std::uint32_t ms) { idleStep_ = ms; }

 protected:
  void AfterProcessMessages() override {
    if (clock_ != nullptr) clock_->Advance(idleStep_);
  }

 private:
  VirtualClock* clock_;
  std::uint32_t idleStep_ = 1;
};

}  // namespace imagesaver::headless
