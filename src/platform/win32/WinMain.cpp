// The Windows saver's entry point: one instance at a time, the run mode from
// the command line, the settings read once, then the one window of the run
// mode (or the system's password-change dialog), and exit code 0.
#include <string>
#include <vector>

#include "QelScreensaverClass/SaverPassword.h"
#include "QelScreensaverClass/Screensaver.h"
#include "platform/win32/SaverWindows.h"
#include "SettingsDialogWindow.h"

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

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace imagesaver;
  // One saver at a time, whatever it was started for; the system releases
  // the mutex when the process ends.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "bramwickscreensaverimage");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return 0;
  }
  // A library that cannot be loaded must never bring up a system message box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  win32::SaverServices services;
  TScreensaver saver({services.files, services.registry, services.collation, services.system}, ProgramFileName(),
                     Arguments());
  saver.ParseCommandLine();
  saver.PrepareSaver();

  switch (saver.RunMode) {
    case rmChangePassword:
      if (saver.ParentWindow != 0)
        ChangeSaverPassword(TPasswordHost{services.password, services.libraries, services.system}, saver.ParentWindow);
      break;
    case rmFullScreen:
      win32::RunFullscreenSaver(instance, saver, services);
      if (saver.PreviousForegroundWindow != 0)
        SetForegroundWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(saver.PreviousForegroundWindow)));
      break;
    case rmPreview:
      win32::RunPreview(instance, saver, services);
      break;
    case rmDefault:
    case rmConfigure:
    default:
      RunSettingsDialog(instance, saver.Settings, saver.BuilderDirectory, services.files,
                        [&saver] { saver.SaveSettings(); });
      break;
  }
  return 0;
}
