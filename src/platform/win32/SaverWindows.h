#pragma once
// The saver's own windows on Windows: the full-screen window over every
// monitor and the preview window inside its host, each with the services a
// slideshow runs on.
#include "QelScreensaverClass/Screensaver.h"
#include "platform/win32/MciMediaPlayer.h"
#include "platform/win32/Win32DynamicLibrary.h"
#include "platform/win32/Win32Host.h"
#include "platform/win32/Win32SystemPassword.h"
#include "platform/win32/Win32TextRenderer.h"
#include "platform/win32/Win32Threads.h"
#include "platform/win32/Win32Timers.h"
#include "host/TempFolder.h"

// After the core headers: windows.h defines RGB as a macro.
#include <windows.h>

namespace imagesaver::win32 {

class Win32TempFolder : public ITempFolder {
 public:
  std::string TempFolder() override;
};

// The host services of one run, made on the main thread.
struct SaverServices {
  Win32FileSystem files;
  Win32Registry registry;
  Win32Collation collation;
  Win32SaverSystem system;
  Win32SystemPassword password;
  Win32DynamicLibraries libraries;
  Win32Clock clock;
  Win32Timers timers;
  Win32TempFolder temp;
  Win32TextRenderer text;
  MciMediaPlayers mediaPlayers;
};

// Runs the full-screen saver until it closes.
void RunFullscreenSaver(HINSTANCE instance, TScreensaver& saver, SaverServices& services);

// Runs the preview inside saver.ParentWindow (or in a window of its own
// when it is 0) until the host goes away or the window is closed. A host
// handle that names no window ends the preview at once.
void RunPreview(HINSTANCE instance, TScreensaver& saver, SaverServices& services);

}  // namespace imagesaver::win32
