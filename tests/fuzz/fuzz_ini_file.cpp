// The settings-file engine on arbitrary bytes: reading never fails, and
// after a write every value the write did not touch reads as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QelScreensaverClass/IniFile.h"
#include "platform/headless/MemoryFileSystem.h"

using imagesaver::TIniFile;

// Records what a set of names reads as, writes one key, and compares through a second object. A
// broken rule calls abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  imagesaver::headless::MemoryFileSystem fs;
  const char* file = "C:\\S\\a.002";
  fs.AddFile(file, text);

  // Chosen to collide and to be awkward: names differing only in case, empty names, and a key that
  // starts like a comment.
  const std::vector<std::string> sections = {"Set", "set", "Caption", "Pictures", "", "x"};
  const std::vector<std::string> keys = {"ImageInterval", "a", "A", "", ";c", "Key"};
  struct Seen {
    std::string section, key, value;
  };
  std::vector<Seen> before;
  TIniFile ini(fs, file);
  for (const auto& s : sections) {
    // The default "\x01" tells a missing key from an empty value, so a key that was absent must
    // still read as absent after the write.
    for (const auto& k : ini.ReadSection(s)) before.push_back({s, k, ini.ReadString(s, k, "\x01")});
    for (const auto& k : keys) before.push_back({s, k, ini.ReadString(s, k, "\x01")});
  }
  // The result does not matter; parsing arbitrary text as a number just must not fail.
  ini.ReadInteger("Set", "ImageInterval", 3);

  // Write one key and read everything again through a fresh object.
  const std::string ws = "Set", wk = "ImageInterval", wv = "42";
  ini.WriteString(ws, wk, wv);
  if (!ini.UpdateFile()) return 0;
  // A fresh object has to read the stored file, not values the first one may still hold.
  TIniFile again(fs, file);
  if (again.ReadString(ws, wk, "") != wv) std::abort();
  // Compares names without regard to ASCII case or surrounding blanks, so " SET" equals "set".
  auto same = [](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    for (auto* s : {&x, &y})
      for (char& c : *s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto trim = [](std::string s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\v' || s.front() == '\f'))
        s.erase(0, 1);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\v' || s.back() == '\f'))
        s.pop_back();
      return s;
    };
    return trim(x) == trim(y);
  };
  for (const Seen& s : before) {
    // Other spellings of the written key are meant to change, so they are left out.
    if (same(s.section, ws) && same(s.key, wk)) continue;
    if (again.ReadString(s.section, s.key, "\x01") != s.value) std::abort();
  }
  return 0;
}
