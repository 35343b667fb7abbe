#pragma once
// Run-time libraries of the native builds, through the system loader. A
// Windows library name maps to the native one beside it: "C:\x\mpegdll.dll"
// and "x/mpegdll.dll" load "x/libmpegdll.so"; a bare "mpegdll.dll" loads
// "libmpegdll.so" through the loader's search path.
#include <string>

#include "host/DynamicLibrary.h"

namespace imagesaver::posix {

std::string NativeLibraryName(const std::string& name);

class DlopenLibraries : public IDynamicLibraries {
 public:
  LibraryHandle Load(const std::string& name) override;
  void* Symbol(LibraryHandle library, const std::string& name) override;
  void Free(LibraryHandle library) override;
};

}  // namespace imagesaver::posix
