#pragma once
// Runs a saver's start-up and its full-screen or preview slideshow on the
// headless port: the virtual clock, an in-memory window and the real file
// system, as fast as the machine allows.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace imagesaver::tools {

struct RunShowOptions {
  std::string program;
  std::optional<std::string> builderDir;
  std::vector<std::string> switches;  // "/s", or "/p" and a window
  int width = 640, height = 480;
  std::uint32_t runMs = 0;
  std::optional<std::uint64_t> seed;
  bool trace = false;
  std::vector<std::pair<std::uint32_t, std::string>> snapshots;  // virtual ms, BMP file
  // Report the process's peak resident memory once this many transitions
  // have completed; the run ends after the last count given.
  std::vector<int> memoryAt;
  // Prepare the next picture on a worker while the interval runs (off: at its tick).
  bool decodeAhead = true;
  // Report the longest time the main thread was busy in one step (a timer
  // handler, or a call a frame thread or worker made to it): its processor
  // time, and its real time.
  bool stats = false;
  // Keys pressed at virtual times (key names: Right, Left, Up, Down, Prior,
  // Next, space, Escape, letters).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> inputs;  // virtual ms, virtual key
};

// Parses "MS:KEY" into the time and the key's virtual key code.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ParseInput(const std::string& text);

// Parses "WxH"; nothing when it is not two positive numbers.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);
// Parses "MS:FILE".
std::optional<std::pair<std::uint32_t, std::string>> ParseSnapshot(const std::string& text);

// Returns the process's exit status; the trace goes to out, errors to err.
int RunShow(const RunShowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace imagesaver::tools
