#pragma once
// The saver's own windows on Windows, as the shared start-up asks for them:
// the full-screen window over every monitor, the preview window inside its
// host and the settings dialog. Input reaches the form through the message
// loop's look at every message before it is dispatched.
#include "host/WindowShells.h"
#include "platform/win32/Win32Threads.h"
#include "host/TempFolder.h"

// After the core headers: windows.h defines RGB as a macro.
#include <windows.h>

namespace imagesaver::win32 {

class Win32TempFolder : public ITempFolder {
 public:
  std::string TempFolder() override;
};

class Win32WindowShells : public IWindowShells {
 public:
  // threads: the main thread's message loop, which every window runs in.
  Win32WindowShells(HINSTANCE instance, Win32Threads& threads) : instance_(instance), threads_(threads) {}

  std::unique_ptr<ISaverWindow> CreateFullscreenWindow() override;
  // A host handle that names no window gives none: the preview ends at once.
  std::unique_ptr<ISaverPreviewWindow> CreatePreviewWindow(TWindowHandle host) override;
  std::unique_ptr<ISettingsWindow> CreateSettingsWindow() override;

 private:
  HINSTANCE instance_;
  Win32Threads& threads_;
};

}  // namespace imagesaver::win32
