/*
 * Runs the system's password dialogs through functions looked up in its libraries at the time of
 * the call. Both entry points build a full path with SystemLibraryPath and hold the library in a
 * TLoadedLibrary, which must outlive the call into it. Exceptions are caught in both: a failed
 * check answers true, and a failed change answers -1.
 */
#include "QelScreensaverClass/SaverPassword.h"

#include <cstdint>
#include <string>

namespace imagesaver {
namespace {

void* AsWindow(TWindowHandle h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }

// Frees a loaded library whatever happens while it is in use.
class TLoadedLibrary {
 public:
  // An empty path loads nothing, which leaves the object false; callers test it before they ask
  // for a symbol.
  TLoadedLibrary(IDynamicLibraries& libraries, const std::string& path)
      : libraries_(libraries), handle_(path.empty() ? nullptr : libraries.Load(path)) {}
  ~TLoadedLibrary() {
    if (handle_) libraries_.Free(handle_);
  }
  // A copy would free the same handle twice.
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  void* Symbol(const std::string& name) { return libraries_.Symbol(handle_, name); }

 private:
  IDynamicLibraries& libraries_;
  LibraryHandle handle_;
};

}  // namespace

std::string SystemLibraryPath(ISystemPasswordHost& system, const std::string& name) {
  std::string folder = system.SystemDirectory();
  // Never a bare name: that would go through the library search, which
  // looks in the program's folder first.
  if (folder.empty()) return {};
  if (folder.back() != '\\') folder += '\\';
  return folder + name;
}

bool VerifySaverPassword(TPasswordHost host, TWindowHandle parentWindow, TWindowHandle window, bool showCursor) {
  if (parentWindow != 0) return false;
  try {
    const TRegistryInteger flag = host.System.ReadCurrentUserInteger("Control Panel\\desktop", "ScreenSaveUsePassword");
    // A flag that is missing, unreadable or 0 means that no password is asked for.
    if (flag.status != TRegistryInteger::Found || flag.value == 0) return true;

    if (showCursor) host.Saver.ShowCursor(true);
    bool answer = true;
    // The inner try keeps a failure in the library from skipping the call below that hides the
    // cursor again.
    try {
      TLoadedLibrary library(host.Libraries, SystemLibraryPath(host.System, "PASSWORD.CPL"));
      if (library) {
        if (auto verify = reinterpret_cast<TVerifyScreenSavePwd>(library.Symbol("VerifyScreenSavePwd")))
          answer = verify(AsWindow(window)) != 0;
      }
    } catch (...) {
      answer = true;
    }
    if (showCursor) host.Saver.ShowCursor(false);
    return answer;
  } catch (...) {
    return true;
  }
}

int ChangeSaverPassword(TPasswordHost host, TWindowHandle parentWindow) {
  int result = -1;
  try {
    TLoadedLibrary library(host.Libraries, SystemLibraryPath(host.System, "MPR.DLL"));
    if (!library) return -1;
    if (auto change = reinterpret_cast<TPwdChangePasswordA>(library.Symbol("PwdChangePasswordA")))
      result = change("SCRSAVE", AsWindow(parentWindow), 0, nullptr);
  } catch (...) {
  }
  return result;
}

}  // namespace imagesaver
