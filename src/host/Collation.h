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
  // A key for sorting and looking up many names at once: keys compare byte
  // by byte as CompareNoCase compares their names (before the tie-break
  // that orders names differing only in case), and are equal exactly when
  // the names are the same without regard to case.
  virtual std::string SortKey(const std::string& s) = 0;
};

}  // namespace imagesaver
