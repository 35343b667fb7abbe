#pragma once
// The settings file engine: the rules of the Windows profile functions
// (GetPrivateProfileStringA / WritePrivateProfileStringA) over the host's
// file system, checked against the real functions under Wine.
//
// Reading: a UTF-8 byte-order mark at the start of the file is read past
// (editors write one) and kept. Lines end at LF, CR-LF or a lone CR; a NUL
// ends a line's text.
// A line whose first non-blank character is "[" and that holds a "]" opens
// a section named by the trimmed text up to the last "]"; lines before the
// first section belong to the section "". Any other line is a key: the
// trimmed text up to the first "=", and the trimmed text after it; one pair
// of matching quotes around a value is dropped. Names compare without
// regard to case; the first of duplicate sections or keys wins. Lines
// without "=" and lines starting with ";" are keys that key lists skip.
//
// Writing never loses a byte that it does not own: a changed key's line is
// rewritten as key=value, a new key goes after the last non-blank line of
// its section, a new section at the end; every other byte stays. Writes are
// kept until UpdateFile, which applies them to the file as it is at that
// moment (another program may have changed it since it was read) and
// replaces it atomically, as the profile functions change only the keys they
// write.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/FileSystem.h"

namespace imagesaver {

class TIniFile {
 public:
  // Larger files are treated as unreadable (defaults, no writing back).
  static constexpr std::uint64_t kMaxFileSize = 64u << 20;
  static constexpr unsigned kValueBufferSize = 2048;
  static constexpr unsigned kKeyListBufferSize = 16384;

  TIniFile(IFileSystem& fs, std::string fileName);

  const std::string& FileName() const { return fileName_; }

  // The profile function itself: fills buffer[0..size) like
  // GetPrivateProfileStringA and returns the same count. A null key lists
  // the section's keys, a null section the section names.
  unsigned GetString(const char* section, const char* key, const char* def, unsigned size, char* buffer);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
  int ReadInteger(const std::string& section, const std::string& key, int def);
  bool ReadBool(const std::string& section, const std::string& key, bool def);
  // A switch that knows only "1" (on) and "0" (off): any other value reads
  // as the default, so a value a later version may give it changes nothing.
  bool ReadSwitch(const std::string& section, const std::string& key, bool def);
  // The key names of a section, as far as they fit the key-list buffer
  // (an empty name ends the list, as it ends a list of zero-ended names).
  std::vector<std::string> ReadSection(const std::string& section);
  // Whether key is among the names ReadSection gives, letter case ignored.
  bool ValueExists(const std::string& section, const std::string& key);

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Writes pending changes into the file as it is now; false when the file
  // could not be replaced (it is then as it was, and the changes stay
  // pending) or when it could not be read and so must not be overwritten.
  bool UpdateFile();

  // The text as it would be written now.
  const std::string& Text() const { return data_; }

 private:
  struct Line {
    std::size_t start = 0, textEnd = 0, end = 0;  // end: after the line break
  };
  struct KeyHit {
    Line line;
    std::size_t nameStart, nameEnd, valueStart, valueEnd;  // value: npos without "="
  };
  struct SectionSpan {
    std::size_t bodyStart, bodyEnd;
  };

  struct PendingWrite {
    std::string section, key, value;
  };

  void Load();
  void Apply(const PendingWrite& w);
  Line LineAt(std::size_t pos) const;
  std::optional<SectionSpan> FindSection(const std::string& name);
  std::optional<KeyHit> FindKey(const SectionSpan& span, const std::string& key);
  bool ParseKey(const Line& line, KeyHit& hit) const;
  std::string ListKeys(const SectionSpan& span, std::size_t limit) const;
  std::string ListSections() const;
  void Changed();

  IFileSystem& fs_;
  std::string fileName_;
  std::string data_;
  // The file's text that data_ was made from, before the pending writes.
  std::string base_;
  std::vector<PendingWrite> pending_;
  std::size_t textStart_ = 0;  // past a UTF-8 byte-order mark
  bool loaded_ = false;
  bool writable_ = true;  // false when an existing file could not be read
  std::unordered_map<std::string, std::optional<SectionSpan>> sectionCache_;
  // Key index of the last large section searched: (hash << 32 | offset).
  std::size_t indexedBody_ = std::string::npos;
  std::vector<std::uint64_t> keyIndex_;
};

// Integer text the way the saver reads it: blanks, an optional sign, then
// decimal digits or hexadecimal after "$", "x", "X", "0x" or "0X". Nothing
// when the text is not wholly such a number or does not fit 32 bits.
std::optional<int> StrToIntText(const std::string& text);

}  // namespace imagesaver
