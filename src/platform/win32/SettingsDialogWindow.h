#pragma once
// The settings dialog window of the Windows port.
#include <memory>

#include "ImageConfigFormP/ConfigFormView.h"

#include <windows.h>

namespace imagesaver {

// The dialog's window with every control made; null when the system would
// not make it. Closing it, by OK or Cancel, ends its message loop.
std::unique_ptr<ISettingsWindow> NewSettingsWindow(HINSTANCE instance);

}  // namespace imagesaver
