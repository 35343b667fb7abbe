#pragma once
// The screen-saver password: whether the system asks for one before the
// saver closes, and the system's dialog that changes it. The password, its
// storage and its dialogs are the system's ("PASSWORD.CPL" and "MPR.DLL" in
// the system folder); these functions only decide whether to call them,
// load them at the moment of need, call them and free them again.
#include <cstdint>

#include "host/DynamicLibrary.h"
#include "host/SaverSystem.h"
#include "host/SystemPassword.h"

#if defined(_WIN32) && !defined(_WIN64)
#define SAVERPWDAPI __stdcall
#else
#define SAVERPWDAPI
#endif

namespace imagesaver {

// The system entry points as they are called (window handles as pointers).
using TVerifyScreenSavePwd = std::int32_t(SAVERPWDAPI*)(void* window);
using TPwdChangePasswordA = std::int32_t(SAVERPWDAPI*)(const char* provider, void* window, std::uint32_t reserved1,
                                                        void* reserved2);

struct TPasswordHost {
  ISystemPasswordHost& System;
  IDynamicLibraries& Libraries;
  // The cursor, shown while the system's dialog asks.
  ISaverSystem& Saver;
};

// True when the saver may close now. parentWindow is the run's ParentWindow:
// a preview or a password change is never closed through here.
bool VerifySaverPassword(TPasswordHost host, TWindowHandle parentWindow, TWindowHandle window, bool showCursor);

// Runs the system's password-change dialog for screen savers, owned by
// parentWindow; its result, or -1 when it was not called.
int ChangeSaverPassword(TPasswordHost host, TWindowHandle parentWindow);

// The system folder's file of that name: a backslash is added when the
// folder does not end in one. Empty when there is no system folder.
std::string SystemLibraryPath(ISystemPasswordHost& system, const std::string& name);

}  // namespace imagesaver
