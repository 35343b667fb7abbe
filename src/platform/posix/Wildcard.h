#pragma once
// Windows wildcard matching ("*", "?"), ignoring letter case: the masks of a
// folder listing ("*.jpg" also finds "B.JPG").
#include <string>

namespace imagesaver::posix {

bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace imagesaver::posix
