// Prints what the system's screen-saver list can read from a program's
// resources: "string1 N icon N version N" (the length of string resource
// 1, the number of icon groups, the size of the version information).
//   scr_resources.exe PROGRAM
// With a second argument "manifest" it prints the program's manifest
// (resource 1 of type 24) instead, as the system's loader reads it.
//   scr_resources.exe PROGRAM manifest
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
int icons = 0;
BOOL CALLBACK CountIcon(HMODULE, LPCSTR, LPSTR, LONG_PTR) {
  ++icons;
  return TRUE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::printf("cannot load %s\n", argv[1]);
    return 1;
  }
  if (argc > 2 && std::strcmp(argv[2], "manifest") == 0) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes) std::fwrite(bytes, 1, SizeofResource(module, found), stdout);
    FreeLibrary(module);
    return bytes ? 0 : 1;
  }
  char text[512] = {};
  const int string1 = LoadStringA(module, 1, text, sizeof text);
  EnumResourceNamesA(module, RT_GROUP_ICON, CountIcon, 0);
  HRSRC version = FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION);
  const DWORD versionSize = version ? SizeofResource(module, version) : 0;
  std::printf("string1 %d icon %d version %lu\n", string1, icons, static_cast<unsigned long>(versionSize));
  FreeLibrary(module);
  return 0;
}
