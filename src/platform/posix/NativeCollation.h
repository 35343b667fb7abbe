#pragma once
// The native build's order of names: names are UTF-8; each character is
// lower-cased with the C.UTF-8 locale's case table and characters compare
// by code point, the bytes deciding ties. (Windows uses CompareStringA with
// the user's locale, which also weighs accents; this order is the simple,
// repeatable stand-in.)
#include "host/Collation.h"

namespace imagesaver::posix {

class NativeCollation : public ICollation {
 public:
  int CompareNoCase(const std::string& a, const std::string& b) override;
  // Each character lower-cased, written again as UTF-8 (whose byte order is
  // the order of code points).
  std::string SortKey(const std::string& s) override;
};

}  // namespace imagesaver::posix
