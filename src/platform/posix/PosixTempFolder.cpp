/*
 * Returns the temporary folder with a trailing slash, so a file name can be appended directly:
 * TMPDIR=/var/tmp gives /var/tmp/, an unset or empty value gives /tmp/.
 */
#include "platform/posix/PosixTempFolder.h"

#include <sys/stat.h>

#include <cstdlib>

namespace imagesaver::posix {

std::string PosixTempFolder::TempFolder() {
  std::string folder;
  if (const char* env = std::getenv("TMPDIR"); env && *env) {
    struct stat st{};
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) folder = env;
  }
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace imagesaver::posix
