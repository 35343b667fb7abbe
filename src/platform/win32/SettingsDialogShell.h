#pragma once
// The shell's default action, as the settings dialog's links use it.
#include "host/Shell.h"

namespace imagesaver {

class TShellOpener final : public IShell {
 public:
  void Open(const std::string& target) override;
  void ShowInFolder(const std::string& file) override;
};

}  // namespace imagesaver
