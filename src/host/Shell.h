#pragma once
// The shell's default action for a document or address: a web address opens
// in the browser, a "mailto:" address in the mail program. Failures (no
// browser, no mail program) are the caller's to ignore.
#include <string>

namespace imagesaver {

class IShell {
 public:
  virtual ~IShell() = default;
  virtual void Open(const std::string& target) = 0;
};

}  // namespace imagesaver
