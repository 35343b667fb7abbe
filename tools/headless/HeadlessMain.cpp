// imagesaver-headless: runs parts of the saver on the native file system.
//   --program PATH         the saver's program file (need not exist)
//   --builder-dir DIR      the builder's folder the registry would name
//   --dump-settings        resolve paths, load the media lists and options, print them
//   --save                 then write the options back to the settings file
//   /s | /p 0              run the full-screen (or preview) slideshow ...
//   --screen WxH           ... in a window of this size (default 640x480)
//   --run-ms N             ... for N virtual milliseconds
//   --seed S               seed of the random generator (default: the time)
//   --trace                one JSON object per line for each load, transition and completion
//   --snapshot MS:FILE     the window's pixels at virtual time MS as a 24-bit BMP (repeatable)
//   --memory-at N[,N...]   report the peak resident memory after N transitions; stop after the last
//   --no-decode-ahead      read and decode each picture at its tick instead of during the interval
//   --input MS:KEY         press a key at virtual time MS (Right, Left, space, Escape, I, E...; repeatable)
//   --stats                report the longest time (processor and real) the main thread was busy in one step
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "RunShow.h"
#include "QelScreensaverClass/DumpSettings.h"
#include "QelScreensaverClass/Screensaver.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/posix/LinuxFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace {

struct Options {
  std::string program;
  std::optional<std::string> builderDir;
  bool dumpSettings = false;
  bool save = false;
  imagesaver::tools::RunShowOptions show;
  bool runShow = false;
};

int Usage(const char* error) {
  std::fprintf(stderr,
               "imagesaver-headless: %s\n"
               "usage: imagesaver-headless --program PATH [--builder-dir DIR] --dump-settings [--save]\n"
               "       imagesaver-headless --program PATH [/s | /p 0] --screen WxH --run-ms N [--seed S]\n"
               "                           [--trace] [--snapshot MS:FILE.bmp ...] [--memory-at N[,N...]]\n"
               "                           [--no-decode-ahead] [--stats] [--input MS:KEY ...]\n",
               error);
  return 2;
}

int RunSettings(const Options& options) {
  using namespace imagesaver;
  posix::LinuxFileSystem fs;
  headless::FakeRegistry registry;
  posix::NativeCollation collation;
  headless::FakeSaverSystem system;
  system.seed = static_cast<std::uint64_t>(std::time(nullptr));
  if (options.builderDir) {
    std::string dir = *options.builderDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    registry.SetDefault("Software\\Bramwick\\DaskelPro", dir);
  }
  TScreensaver saver({fs, registry, collation, system}, options.program, {});
  saver.PrepareSaver();
  int status = 0;
  if (options.save && !saver.SaveSettings()) {
    std::fprintf(stderr, "imagesaver-headless: could not write %s\n", saver.SettingsFileName.c_str());
    status = 1;
  }
  if (options.dumpSettings) DumpSettings(saver, std::cout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--program") {
      auto v = value();
      if (!v) return Usage("--program needs a path");
      options.program = *v;
    } else if (a == "--builder-dir") {
      auto v = value();
      if (!v) return Usage("--builder-dir needs a folder");
      options.builderDir = *v;
    } else if (a == "--dump-settings") {
      options.dumpSettings = true;
    } else if (a == "--save") {
      options.save = true;
    } else if (a == "/s" || a == "/S") {
      options.show.switches = {a};
    } else if (a == "/p" || a == "/P") {
      auto v = value();
      if (!v) return Usage("/p needs a window");
      options.show.switches = {a, *v};
    } else if (a == "--screen") {
      auto v = value();
      auto size = v ? imagesaver::tools::ParseScreenSize(*v) : std::nullopt;
      if (!size) return Usage("--screen needs WxH");
      options.show.width = size->first;
      options.show.height = size->second;
    } else if (a == "--run-ms") {
      auto v = value();
      if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos || v->size() > 9)
        return Usage("--run-ms needs a number of milliseconds");
      options.show.runMs = static_cast<std::uint32_t>(std::stoul(*v));
      options.runShow = true;
    } else if (a == "--seed") {
      auto v = value();
      if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos || v->size() > 19)
        return Usage("--seed needs a number");
      options.show.seed = std::stoull(*v);
    } else if (a == "--trace") {
      options.show.trace = true;
    } else if (a == "--no-decode-ahead") {
      options.show.decodeAhead = false;
    } else if (a == "--stats") {
      options.show.stats = true;
    } else if (a == "--snapshot") {
      auto v = value();
      auto snapshot = v ? imagesaver::tools::ParseSnapshot(*v) : std::nullopt;
      if (!snapshot) return Usage("--snapshot needs MS:FILE");
      options.show.snapshots.push_back(*snapshot);
    } else if (a == "--input") {
      auto v = value();
      auto input = v ? imagesaver::tools::ParseInput(*v) : std::nullopt;
      if (!input) return Usage("--input needs MS:KEY with a key name such as Right, space or Escape");
      options.show.inputs.push_back(*input);
    } else if (a == "--memory-at") {
      auto v = value();
      if (!v) return Usage("--memory-at needs transition counts");
      std::size_t start = 0;
      while (start <= v->size()) {
        const std::size_t comma = std::min(v->find(',', start), v->size());
        const std::string n = v->substr(start, comma - start);
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
          return Usage("--memory-at needs transition counts");
        options.show.memoryAt.push_back(std::stoi(n));
        start = comma + 1;
      }
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (options.runShow || !options.show.switches.empty()) {
    if (options.program.empty()) return Usage("--program is required");
    if (options.show.switches.empty()) return Usage("/s or /p 0 is required");
    if (!options.runShow) return Usage("--run-ms is required");
    options.show.program = options.program;
    options.show.builderDir = options.builderDir;
    return imagesaver::tools::RunShow(options.show, std::cout, std::cerr);
  }
  if (options.dumpSettings || options.save) {
    if (options.program.empty()) return Usage("--program is required");
    return RunSettings(options);
  }
  return Usage("nothing to do");
}
