#include "platform/win32/Win32DynamicLibrary.h"

#include <windows.h>

namespace imagesaver::win32 {

LibraryHandle Win32DynamicLibraries::Load(const std::string& name) {
  // A library that cannot be loaded must not bring up a system message box.
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(name.c_str());
  SetErrorMode(old);
  return module;
}

void* Win32DynamicLibraries::Symbol(LibraryHandle library, const std::string& name) {
  if (!library) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void Win32DynamicLibraries::Free(LibraryHandle library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace imagesaver::win32
