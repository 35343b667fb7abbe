// The MPEG library's Open and Play path with arbitrary bytes, as a file or
// as a stream (seekable or not), through TMPEGPlayer and the native build of
// mpegdll. Every play must end by itself, well within the time a file of
// this size can take.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "MPEGPlay/MPEGPlay.h"
#include "platform/posix/DlopenLibraries.h"
#include "platform/headless/VirtualTimers.h"

using namespace imagesaver;

namespace {

struct Memory {
  const std::uint8_t* data;
  std::size_t size;
  // Never exceeds size: reads are cut to what is left and seeks outside 0..size are refused, so
  // size - at cannot wrap.
  std::size_t at = 0;
};

// Declaration order matters: timers hold the clock and the player is built from libs and timers,
// so those must be constructed first and destroyed last.
struct World {
  headless::VirtualClock clock;
  headless::VirtualTimers timers{clock};
  posix::DlopenLibraries libs;
  TMPEGPlayer player{libs, timers};
  // The process id keeps fuzzers running side by side from overwriting each other's input file.
  std::string file = "/tmp/fuzz_mpegdll_" + std::to_string(getpid()) + ".mp3";
  Memory memory{nullptr, 0};
  bool nonseekable = false;
  bool ended = false;

  World() {
    player.PathToDLL = MPEGDLL_DIR;
    player.UseTimer = true;
    player.SetTimerFreq(10);
    player.SetOutFilename("/dev/null");
    player.SetOutputDevice(TOutputDevice::pcmfile);
    player.OnPlayEnd = [this](TMPEGPlayer*) { ended = true; };
    player.OnOpenStream = [this](bool& ns, void*& context) {
      ns = nonseekable;
      context = &memory;
    };
    player.OnRestartStream = [](void* context, bool& res) {
      static_cast<Memory*>(context)->at = 0;
      res = true;
    };
    player.OnReadStream = [](void* context, void* buffer, std::int32_t n, std::int32_t& read, bool& res) {
      auto* m = static_cast<Memory*>(context);
      // A negative request counts as 0. At the end of the data the read still succeeds, with 0
      // bytes, and that is how the end shows.
      const std::size_t count = std::min<std::size_t>(n < 0 ? 0 : n, m->size - m->at);
      std::memcpy(buffer, m->data + m->at, count);
      m->at += count;
      read = static_cast<std::int32_t>(count);
      res = true;
    };
    player.OnSeekStream = [](void* context, std::int32_t numbytes, std::int32_t method, std::int32_t& res) {
      auto* m = static_cast<Memory*>(context);
      // Method 0 counts from the start, 1 from the current place, anything else from the end. With
      // size 100 and at 40, method 1 and -50 give -10: the answer is -1 and the place stays at 40.
      const long long base = method == 0 ? 0 : method == 1 ? static_cast<long long>(m->at) : static_cast<long long>(m->size);
      const long long to = base + numbytes;
      if (to < 0 || to > static_cast<long long>(m->size)) {
        res = -1;
        return;
      }
      m->at = static_cast<std::size_t>(to);
      res = static_cast<std::int32_t>(to);
    };
    player.OnGetStreamSize = [](void* context, std::int32_t& res) {
      res = static_cast<std::int32_t>(static_cast<Memory*>(context)->size);
    };
    player.LoadDLL();
  }
};

World& TheWorld() {
  // Built at the first input and kept for the whole process, so LoadDLL runs once and player state
  // carries over between inputs.
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256 * 1024) return 0;
  World& w = TheWorld();
  // The first byte picks the route and is not played: bit 0 chooses the stream, bit 1 makes it
  // non-seekable. So 0 plays a file and 3 a non-seekable stream.
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  w.player.FromStream = (mode & 1) != 0;
  w.nonseekable = (mode & 2) != 0;
  w.memory = Memory{data, size};
  if (!w.player.FromStream) {
    std::FILE* f = std::fopen(w.file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  w.player.SetStreamName(w.file);
  // Must be cleared before Play, or the true left by the previous input would skip the wait below.
  w.ended = false;
  try {
    w.player.Open();
    w.player.Play();
  } catch (const TMPEGError&) {
    return 0;
  }
  // The deadline is in real time, while the player's timers follow the virtual clock, which moves
  // only in the loop below.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!w.ended) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "the play did not end\n");
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    w.clock.Advance(10);
    w.timers.FireDue();
  }
  try {
    w.player.Close();
  } catch (const TMPEGError&) {
  }
  return 0;
}
