#pragma once
// Libraries loaded at run time and bound by name (the MPEG decoder library).
// A handle is opaque to the core; null means "not loaded".
#include <string>

namespace imagesaver {

using LibraryHandle = void*;

class IDynamicLibraries {
 public:
  virtual ~IDynamicLibraries() = default;
  // Loads the library by file name; a bare name goes through the system's
  // library search. Null on failure.
  virtual LibraryHandle Load(const std::string& name) = 0;
  // The address of an exported symbol, or null when the library lacks it.
  virtual void* Symbol(LibraryHandle library, const std::string& name) = 0;
  virtual void Free(LibraryHandle library) = 0;
};

}  // namespace imagesaver
