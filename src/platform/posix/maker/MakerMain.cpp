// imagesaver-make natively: the author's kit on the command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "SaverMaker/SaverKit.h"
#include "platform/posix/maker/PosixMakerHost.h"

namespace {

// Finds the folder of the running program, so /opt/kit/imagesaver-make gives /opt/kit. When the
// link cannot be read, the current folder stands in.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return ".";
  // readlink writes no terminating zero; its count is the only sign of where the path ends.
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

// The exit code is 0 when a saver was made or help was asked for, 1 when making failed, and 2 for
// a bad or empty command line. Usage goes to stdout only when requested, otherwise to stderr with
// the other errors.
int main(int argc, char** argv) {
  using namespace imagesaver::maker;
  auto parsed = ParseMakeCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "imagesaver-make: %s\n", error->c_str());
    return 2;
  }
  const TMakeRequest& request = std::get<TMakeRequest>(parsed);
  if (request.help || argc == 1) {
    std::fputs(MakeUsage().c_str(), request.help ? stdout : stderr);
    return request.help ? 0 : 2;
  }
  imagesaver::posix::PosixMakerHost host;
  // Beside the kit, as it ships; else the 32-bit product of this source tree.
  const TKitPlaces places{{ProgramFolder() + "/ImageSaver.scr", IMAGESAVER_WIN32_PRODUCT}};
  const TMakeResult result = MakeSaver(request, host, places);
  for (const std::string& line : result.report) std::printf("%s\n", line.c_str());
  for (const std::string& error : result.errors) std::fprintf(stderr, "imagesaver-make: %s\n", error.c_str());
  if (!result.made) std::fprintf(stderr, "imagesaver-make: nothing was made\n");
  return result.made ? 0 : 1;
}
