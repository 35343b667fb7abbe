#include "SettingsDialogShell.h"

#include <windows.h>
#include <shellapi.h>

namespace imagesaver {

void TShellOpener::Open(const std::string& target) {
  // No browser or mail program is not the user's problem here: ignored.
  ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOW);
}

void TShellOpener::ShowInFolder(const std::string& file) {
  // Explorer's own switch opens the folder with the file selected.
  const std::string arguments = "/select,\"" + file + "\"";
  ShellExecuteA(nullptr, "open", "explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace imagesaver
