#pragma once
// The user's temporary folder in a native build: TMPDIR when it names a
// folder, else /tmp.
#include "host/TempFolder.h"

namespace imagesaver::posix {

class PosixTempFolder : public ITempFolder {
 public:
  std::string TempFolder() override;
};

}  // namespace imagesaver::posix
