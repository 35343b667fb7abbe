// The Windows saver's entry point: the host services of this system in one
// bundle, handed to the shared start-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Daskelscreen/ColourProfiles.h"
#include "SaverMain/SaverMain.h"
#include "base/AsciiText.h"
#include "platform/win32/MciMediaPlayer.h"
#include "platform/win32/SettingsDialogShell.h"
#include "platform/win32/Win32DynamicLibrary.h"
#include "platform/win32/Win32Host.h"
#include "platform/win32/Win32SystemPassword.h"
#include "platform/win32/Win32TextRenderer.h"
#include "platform/win32/Win32Timers.h"
// These bring in windows.h, whose macros rename the file functions above.
#include "platform/win32/SaverWindows.h"
#include "platform/win32/Win32Threads.h"

// After the core headers: windows.h defines RGB as a macro.
#include <windows.h>

namespace {

std::string ProgramFileName() {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

// A 32-bit saver started from the system folder of 64-bit Windows (where
// the Screen Saver settings list savers) would find the 32-bit system folder
// in its place whenever it opens a file there: its settings file, its
// pictures and its MPEG library are reached through the folder's other name.
std::string ReachableProgramFileName(const std::string& name) {
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) return name;
  char system[MAX_PATH], windows[MAX_PATH];
  const UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
  const UINT windowsLength = GetSystemWindowsDirectoryA(windows, MAX_PATH);
  if (systemLength == 0 || systemLength >= MAX_PATH || windowsLength == 0 || windowsLength >= MAX_PATH) return name;
  const std::size_t slash = name.find_last_of('\\');
  if (slash == std::string::npos || !imagesaver::SameText(std::string_view(name).substr(0, slash), system)) return name;
  std::string reachable = windows;
  if (reachable.back() != '\\') reachable += '\\';
  return reachable + "Sysnative" + name.substr(slash);
}

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

// One saver at a time, whatever it was started for; the system releases
// the mutex when the process ends.
bool FirstInstance() {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "bramwickscreensaverimage");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}

// The profile Windows keeps for the screen: the primary monitor's, as its
// colour management settings name it.
class TMonitorProfile : public imagesaver::IDisplayProfile {
 public:
  explicit TMonitorProfile(imagesaver::IFileSystem& files) : files_(files) {}
  std::vector<std::uint8_t> Read() override {
    HDC screen = GetDC(nullptr);
    if (!screen) return {};
    char path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL named = GetICMProfileA(screen, &size, path);
    ReleaseDC(nullptr, screen);
    if (!named) return {};
    const auto bytes = files_.ReadFileUpTo(path, imagesaver::MaxProfileBytes);
    if (!bytes) return {};
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
  }

 private:
  imagesaver::IFileSystem& files_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace imagesaver;
  if (!FirstInstance()) return 0;
  // A library that cannot be loaded must never bring up a system message box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  win32::Win32FileSystem files;
  win32::Win32Registry registry;
  win32::Win32Collation collation;
  win32::Win32DateFormat dates;
  win32::Win32SaverSystem system;
  win32::Win32SystemPassword password;
  win32::Win32DynamicLibraries libraries;
  win32::Win32Clock clock;
  win32::Win32Timers timers;
  win32::Win32Threads threads;
  win32::Win32TempFolder temp;
  win32::Win32TextRenderer text;
  win32::MciMediaPlayers mediaPlayers;
  TShellOpener shell;
  win32::Win32WindowShells windows(instance, threads);
  THostServices host{files,     registry,     collation, system, clock, timers,  threads,
                     temp,      &text,        libraries, mediaPlayers, password, shell, windows};
  host.MpegLibraryBesideProgram = true;
  host.Dates = &dates;
  TMonitorProfile displayProfile(files);
  host.DisplayProfile = &displayProfile;
  const int code = SaverMain(host, ReachableProgramFileName(ProgramFileName()), Arguments());
  // A worker may still be preparing a picture: the process ends now, with
  // it, instead of waiting for it or taking down the services and the
  // runtime under it. The window, the show and the music have closed; the
  // system frees the rest.
  ExitProcess(static_cast<UINT>(code));
}
