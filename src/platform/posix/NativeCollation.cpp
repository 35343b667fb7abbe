/*
 * Orders names without regard to case by decoding UTF-8, lower-casing each character and comparing
 * code points. CompareNoCase does so on two names in step, while SortKey writes the lowered
 * characters into a string that can be compared by bytes.
 */
#include "platform/posix/NativeCollation.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace imagesaver::posix {
namespace {

locale_t Utf8Locale() {
  // Made once and kept for the life of the process. It is null where the system has no such
  // locale, and Lower then returns characters unchanged.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

// One UTF-8 character; a byte that does not start a valid sequence stands
// for itself.
std::uint32_t Next(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // Bytes from F8 up passed the E0 test above, but start no sequence.
  if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) extra = 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  // Keeps the payload bits of the first byte: the mask is 1F, 0F or 07 for 1, 2 or 3 further
  // bytes. E2 82 AC becomes 20AC.
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      // Steps over the first byte only, so the byte that broke the sequence is read afresh.
      ++i;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

std::uint32_t Lower(std::uint32_t c) {
  locale_t loc = Utf8Locale();
  return loc ? static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string NativeCollation::SortKey(const std::string& s) {
  std::string key;
  key.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
      ++i;
      continue;
    }
    AppendUtf8(key, Lower(Next(s, i)));
  }
  return key;
}

int NativeCollation::CompareNoCase(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t x = Lower(Next(a, i)), y = Lower(Next(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is the beginning of the other, the shorter comes first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Names equal but for case are ordered by their bytes, "A" before "a", so 0 means identical
  // strings.
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace imagesaver::posix
