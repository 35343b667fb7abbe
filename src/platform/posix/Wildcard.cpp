/*
 * Matches a name against a mask by recursion, both having to end together; only the letters A to Z
 * are compared without case.
 */
#include "platform/posix/Wildcard.h"

namespace imagesaver::posix {
namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(const char* n, const char* m) {
  for (; *m; ++m, ++n) {
    if (*m == '*') {
      // The star tries ever longer runs, starting with none: for a.b.c and *.c it succeeds after
      // swallowing a.b.
      for (const char* s = n;; ++s) {
        if (Match(s, m + 1)) return true;
        if (!*s) return false;
      }
    }
    if (!*n) return false;
    if (*m != '?' && Lower(*m) != Lower(*n)) return false;
  }
  return !*n;
}
}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) { return Match(name.c_str(), mask.c_str()); }

}  // namespace imagesaver::posix
