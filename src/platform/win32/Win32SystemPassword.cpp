/*
 * Reads a DWORD of the current user's registry and finds the system folder. A key that cannot be
 * opened gives the result as constructed, and a folder that cannot be had gives an empty string.
 */
#include "platform/win32/Win32SystemPassword.h"

#include <windows.h>

namespace imagesaver::win32 {

TRegistryInteger Win32SystemPassword::ReadCurrentUserInteger(const std::string& keyPath,
                                                             const std::string& valueName) {
  TRegistryInteger result;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return result;
  DWORD type = 0, value = 0, size = sizeof value;
  // A value longer than the four bytes offered fails with ERROR_MORE_DATA and so ends as
  // NotInteger.
  const LONG status = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (status == ERROR_FILE_NOT_FOUND) {
    result.status = TRegistryInteger::NoValue;
  } else if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
    result.status = TRegistryInteger::Found;
    result.value = value;
  } else {
    result.status = TRegistryInteger::NotInteger;
  }
  RegCloseKey(key);
  return result;
}

std::string Win32SystemPassword::SystemDirectory() {
  char folder[260];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  // For a buffer that is too small the call returns the size needed, not a length written.
  if (length == 0 || length >= sizeof folder) return {};
  return std::string(folder, length);
}

}  // namespace imagesaver::win32
