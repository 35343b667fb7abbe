#pragma once
// Text comparison the way the user's locale orders names, ignoring letter
// case (file names of a picture folder are shown in this order).
#include <string>

namespace imagesaver {

class ICollation {
 public:
  virtual ~ICollation() = default;
  // Negative, zero or positive, like strcmp.
  virtual int CompareNoCase(const std::string& a, const std::string& b) = 0;
};

}  // namespace imagesaver
