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
  // Opens the folder that holds a file, with the file selected where the
  // system's file manager can do that.
  virtual void ShowInFolder(const std::string& file) = 0;
};

}  // namespace imagesaver
