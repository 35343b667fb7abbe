#pragma once
// The settings dialog window of the Windows port.
#include <functional>
#include <string>

#include "QelScreensaverClass/SaverSettings.h"
#include "host/FileSystem.h"

#include <windows.h>

namespace imagesaver {

// Shows the settings dialog on the settings record and returns when the user
// closes it. OK copies the controls into settings and calls saveSettings;
// Cancel (or closing the window otherwise) changes nothing. The read-me is
// builderDirectory + "readme.txt", read through files. Returns 0.
int RunSettingsDialog(HINSTANCE instance, TSaverSetting& settings, const std::string& builderDirectory,
                      IFileSystem& files, std::function<void()> saveSettings);

}  // namespace imagesaver
