#pragma once
// Windows wildcard matching ("*", "?"), ignoring the case of ASCII letters:
// the masks of a folder listing ("*.jpg" also finds "B.JPG").
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/AsciiText.h"

namespace imagesaver {

inline bool MatchesMask(std::string_view name, std::string_view mask) {
  // The common mask, "*" and a literal end such as ".jpg", is a comparison
  // of the name's end.
  if (!mask.empty() && mask[0] == '*' &&
      std::none_of(mask.begin() + 1, mask.end(), [](char c) { return c == '*' || c == '?'; })) {
    const std::string_view end = mask.substr(1);
    return name.size() >= end.size() && SameText(name.substr(name.size() - end.size()), end);
  }
  std::size_t n = 0, m = 0;
  // Where the last "*" stood and the name position it has taken up to.
  std::size_t star = std::string_view::npos, taken = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      taken = n;
    } else if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++taken;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace imagesaver
