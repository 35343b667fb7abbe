// imagesaver-make.exe: the author's kit as a Windows console program, shipped
// beside the saver. Folders dropped on its icon make a saver beside them;
// the console it was given then waits for a key, so the author can read
// what was made before it closes.
#include <conio.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "SaverMaker/SaverKit.h"
#include "platform/win32/maker/Win32MakerHost.h"

namespace {

std::string ProgramFolder() {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return name.substr(0, name.find_last_of('\\'));
}

// A console made for this program alone closes with it.
void WaitForKeyIfConsoleCloses() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  std::fputs("\nPress a key to close this window.", stdout);
  std::fflush(stdout);
  _getch();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace imagesaver::maker;
  auto parsed = ParseMakeCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "imagesaver-make: %s\n", error->c_str());
    if (argc == 1) WaitForKeyIfConsoleCloses();
    return 2;
  }
  const TMakeRequest& request = std::get<TMakeRequest>(parsed);
  if (request.help || argc == 1) {
    std::fputs(MakeUsage().c_str(), request.help ? stdout : stderr);
    if (argc == 1) WaitForKeyIfConsoleCloses();
    return request.help ? 0 : 2;
  }
  imagesaver::win32::Win32MakerHost host;
  const TKitPlaces places{{ProgramFolder() + "\\ImageSaver.scr"}};
  const TMakeResult result = MakeSaver(request, host, places);
  for (const std::string& line : result.report) std::printf("%s\n", line.c_str());
  for (const std::string& error : result.errors) std::fprintf(stderr, "imagesaver-make: %s\n", error.c_str());
  if (!result.made) std::fprintf(stderr, "imagesaver-make: nothing was made\n");
  if (request.dropped) WaitForKeyIfConsoleCloses();
  return result.made ? 0 : 1;
}
