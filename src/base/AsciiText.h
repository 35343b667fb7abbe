#pragma once
// Text compared and cased the way file names and the settings file are:
// ASCII letters only, whatever the locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace imagesaver {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// The extension with its dot, as written; empty when the name, after the
// last "\", "/" or ":", has none.
inline std::string FileExtension(std::string_view fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  const std::size_t folder = fileName.find_last_of("\\/:");
  if (dot == std::string_view::npos || (folder != std::string_view::npos && folder > dot)) return {};
  return std::string(fileName.substr(dot));
}

// The same, upper-cased.
inline std::string UpperExtension(std::string_view fileName) {
  std::string ext = FileExtension(fileName);
  for (char& c : ext) c = AsciiUpper(c);
  return ext;
}

}  // namespace imagesaver
