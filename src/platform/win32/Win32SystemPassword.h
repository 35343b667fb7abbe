#pragma once
// The registry value and the system folder behind the saver password.
#include "host/SystemPassword.h"

namespace imagesaver::win32 {

class Win32SystemPassword : public ISystemPasswordHost {
 public:
  TRegistryInteger ReadCurrentUserInteger(const std::string& keyPath, const std::string& valueName) override;
  std::string SystemDirectory() override;
};

}  // namespace imagesaver::win32
