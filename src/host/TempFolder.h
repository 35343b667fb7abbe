#pragma once
// The user's folder for temporary files (GetTempPath on Windows, TMPDIR or
// /tmp elsewhere). The saver puts a file there only when its own folder
// cannot take it.
#include <string>

namespace imagesaver {

class ITempFolder {
 public:
  virtual ~ITempFolder() = default;
  // The folder, ending in the path separator; empty when there is none.
  virtual std::string TempFolder() = 0;
};

}  // namespace imagesaver
