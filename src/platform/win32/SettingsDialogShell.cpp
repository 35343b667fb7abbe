#include "SettingsDialogShell.h"

#include <windows.h>
#include <shellapi.h>

namespace imagesaver {

void TShellOpener::Open(const std::string& target) {
  // No browser or mail program is not the user's problem here: ignored.
  ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace imagesaver
