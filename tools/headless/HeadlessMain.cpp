// imagesaver-headless: runs parts of the saver on the native file system.
//   --program PATH         the saver's program file (need not exist)
//   --builder-dir DIR      the builder's folder the registry would name
//   --dump-settings        resolve paths, load the media lists and options, print them
//   --save                 then write the options back to the settings file
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "DumpSettings.h"
#include "QelScreensaverClass/Screensaver.h"
#include "platform/headless/FakeRegistry.h"
#include "platform/headless/FakeSaverSystem.h"
#include "platform/headless/LinuxFileSystem.h"
#include "platform/headless/NativeCollation.h"

namespace {

struct Options {
  std::string program;
  std::optional<std::string> builderDir;
  bool dumpSettings = false;
  bool save = false;
};

int Usage(const char* error) {
  std::fprintf(stderr,
               "imagesaver-headless: %s\n"
               "usage: imagesaver-headless --program PATH [--builder-dir DIR] --dump-settings [--save]\n",
               error);
  return 2;
}

int RunSettings(const Options& options) {
  using namespace imagesaver;
  headless::LinuxFileSystem fs;
  headless::FakeRegistry registry;
  headless::NativeCollation collation;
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
  if (options.dumpSettings) tools::DumpSettings(saver, std::cout);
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
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (options.dumpSettings || options.save) {
    if (options.program.empty()) return Usage("--program is required");
    return RunSettings(options);
  }
  return Usage("nothing to do");
}
