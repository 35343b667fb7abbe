#pragma once
// The settings file of a made saver: the record the saver reads, filled
// from the author's options and --set, written with the saver's own key
// table and INI writer in the form and order the saver writes it, then the
// media sections and the captions.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/SaverSettings.h"

namespace imagesaver::maker {

// A section the saver reads through its key list: the keys in order, each
// with its value.
struct TIniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

class TSettingsDraft {
 public:
  TSaverSetting& Settings() { return settings_; }
  const TSaverSetting& Settings() const { return settings_; }

  // KEY (section "Set") or SECTION.KEY, any letter case, as --set gives it.
  // An error names the nearest keys when the key is not in the table, and
  // says how the saver would read a value it would not read as given: a
  // switch other than 0 or 1, a number out of its range, text it would cut
  // or trim. Colours may be given as #RRGGBB.
  std::optional<std::string> Set(const std::string& key, const std::string& value);
  // Whether Set gave that key (any letter case, "Set" or "Caption").
  bool WasSet(const std::string& section, const std::string& name) const;

  // The whole file: every key of the table, then the sections.
  std::string Text(const std::vector<TIniSection>& sections) const;

 private:
  TSaverSetting settings_;
  std::vector<std::pair<std::string, std::string>> given_;
};

// The value of key number index of SettingKeys() as the saver writes it.
std::string StoredValue(const TSaverSetting& s, std::size_t index);

// Whether the saver, reading text, sees every key of each section: the key
// list it reads through 16384 bytes holds them all, as written. The error
// says which section does not fit.
std::optional<std::string> CheckKeyLists(const std::string& text, const std::vector<TIniSection>& sections);

// The bytes a section's key list takes in the saver's buffer.
std::size_t KeyListBytes(const TIniSection& section);
// What the saver's key-list buffer holds of names, each with its zero: a
// longer list is cut, and its last name arrives cut short or not at all.
inline constexpr std::size_t kKeyListCapacity = TIniFile::kKeyListBufferSize - 1;

}  // namespace imagesaver::maker
