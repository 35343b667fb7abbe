#pragma once
// Run-time libraries through the Windows loader.
#include "host/DynamicLibrary.h"

namespace imagesaver::win32 {

class Win32DynamicLibraries : public IDynamicLibraries {
 public:
  LibraryHandle Load(const std::string& name) override;
  void* Symbol(LibraryHandle library, const std::string& name) override;
  void Free(LibraryHandle library) override;
};

}  // namespace imagesaver::win32
