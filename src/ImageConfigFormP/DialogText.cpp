/*
 * Turns raw text into what the dialog's controls can hold or act on: numbers within a range, link
 * addresses and memo lines. The functions share no state, and unusable input gives a fallback
 * value or nothing instead of an error.
 */
#include "ImageConfigFormP/DialogText.h"

#include <cctype>

namespace imagesaver {

// The value comes in as long long so that it is compared before it is narrowed to int.
int ClampToRange(long long value, TSpinRange range) {
  if (value < range.MinValue) return range.MinValue;
  if (value > range.MaxValue) return range.MaxValue;
  return static_cast<int>(value);
}

int SpinEditValue(const std::string& text, TSpinRange range) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed here, so empty text and a lone sign both end at the next check.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return range.MinValue;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) return range.MinValue;
    // Past this the value is out of range whatever digits follow.
    if (value < 100000000000LL) value = value * 10 + (c - '0');
  }
  // With the range 1 to 1000, "2000" gives 1000 and "-5" gives 1.
  return ClampToRange(negative ? -value : value, range);
}

std::string SpinEditDigits(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

std::optional<std::string> OpenableLink(const std::string& hint) {
  static const char* const schemes[] = {"http://", "https://", "mailto:"};
  bool known = false;
  for (const char* scheme : schemes) known = known || StartsWithNoCase(hint, scheme);
  if (!known) return std::nullopt;
  std::string address;
  for (char c : hint) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return std::nullopt;
    if (c == ' ') address += "%20";
    else if (c == '"') address += "%22";
    else address += c;
  }
  return address;
}

std::string MemoTextOf(const std::string& fileContents) {
  std::string text;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < fileContents.size(); ++i) {
    const char c = fileContents[i];
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < fileContents.size() && fileContents[i + 1] == '\n') ++i;
      text += line;
      text += "\r\n";
      line.clear();
      pending = false;
    } else {
      line += c;
      pending = true;
    }
  }
  // A last line without a line break still gets one: "a", LF, "b" becomes two ended lines, while
  // empty contents stay empty.
  if (pending) text += line + "\r\n";
  return text;
}

}  // namespace imagesaver
