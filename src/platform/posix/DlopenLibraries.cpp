/*
 * Loads run-time libraries through dlopen, under the native file name that NativeLibraryName makes
 * of a Windows one.
 */
#include "platform/posix/DlopenLibraries.h"

#include <dlfcn.h>

namespace imagesaver::posix {

std::string NativeLibraryName(const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  const std::size_t slash = n.rfind('/');
  std::string folder = slash == std::string::npos ? "" : n.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? n : n.substr(slash + 1);
  // Longer than four characters, so a file named just ".dll" stays as it is instead of becoming
  // "lib.so".
  if (file.size() > 4) {
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".dll") file = "lib" + file.substr(0, file.size() - 4) + ".so";
  }
  return folder + file;
}

LibraryHandle DlopenLibraries::Load(const std::string& name) {
  // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
  return dlopen(NativeLibraryName(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlopenLibraries::Symbol(LibraryHandle library, const std::string& name) {
  // On Linux a null handle means RTLD_DEFAULT, and dlsym would search the whole process.
  return library ? dlsym(library, name.c_str()) : nullptr;
}

void DlopenLibraries::Free(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace imagesaver::posix
