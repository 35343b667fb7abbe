#pragma once
// The script that the profile differential test plays on both sides: the
// real profile functions in a Windows program, and our engine natively. One
// command a line, fields separated by tabs, with escapes \\ \t \n \r \0 \xHH;
// a field that is exactly \N stands for a null pointer.
//   get SECTION KEY DEFAULT SIZE   read through a buffer of SIZE bytes
//   put SECTION KEY VALUE          write (null KEY or VALUE deletes)
// Each command prints one line: the command's index, the result and the
// buffer bytes the call returned, escaped the same way.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace profilescript {

inline std::optional<std::string> Unescape(const std::string& f) {
  if (f == "\\N") return std::nullopt;
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '\\' || i + 1 >= f.size()) {
      out += f[i];
      continue;
    }
    char c = f[++i];
    if (c == 't') out += '\t';
    else if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == '0') out += '\0';
    else if (c == 'x' && i + 2 < f.size()) {
      out += static_cast<char>(std::stoi(f.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

inline std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 32 || c >= 127) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else out += static_cast<char>(c);
  }
  return out;
}

inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    f.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
    if (t == std::string::npos) break;
    start = t + 1;
  }
  return f;
}

// Backend: GetString(section*, key*, default*, size, buffer&) -> returned count
// (the buffer receives SIZE bytes), PutString(section*, key*, value*) -> bool.
template <class Backend>
std::string Run(const std::string& script, Backend& backend) {
  std::string out;
  size_t pos = 0;
  int index = 0;
  while (pos < script.size()) {
    size_t nl = script.find('\n', pos);
    std::string line = script.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? script.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = SplitTabs(line);
    ++index;
    char head[64];
    if (f[0] == "get" && f.size() == 5) {
      auto section = Unescape(f[1]), key = Unescape(f[2]), def = Unescape(f[3]);
      unsigned size = static_cast<unsigned>(std::stoul(f[4]));
      std::string buffer(size + 2, '\x7F');
      unsigned n = backend.GetString(section ? section->c_str() : nullptr, key ? key->c_str() : nullptr,
                                     def ? def->c_str() : nullptr, size, buffer);
      // A value ends at its zero; a list of names ends at the double zero.
      size_t shown = key ? n + 1 : n + 2;
      if (shown > size) shown = size;
      std::snprintf(head, sizeof head, "%d get %u ", index, n);
      out += head + Escape(buffer.substr(0, shown)) + "\n";
    } else if (f[0] == "put" && f.size() == 4) {
      auto section = Unescape(f[1]), key = Unescape(f[2]), value = Unescape(f[3]);
      bool ok = backend.PutString(section ? section->c_str() : nullptr, key ? key->c_str() : nullptr,
                                  value ? value->c_str() : nullptr);
      std::snprintf(head, sizeof head, "%d put %d\n", index, ok ? 1 : 0);
      out += head;
    } else {
      std::snprintf(head, sizeof head, "%d bad\n", index);
      out += head;
    }
  }
  return out;
}

}  // namespace profilescript
