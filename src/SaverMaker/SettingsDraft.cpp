/*
 * Fills a settings record from key and value text and writes that record back out as a settings
 * file. Set finds the key, brings the value to one canonical spelling by its kind, and reads it
 * into the record only if it comes back unchanged from an in-memory file. Text writes the table's
 * keys from the record, then the given sections. CheckKeyLists takes that text with the same
 * sections and compares the names read back. Errors are returned as text; an empty optional means
 * success.
 */
#include "SaverMaker/SettingsDraft.h"

#include <algorithm>
#include <cstdint>

#include "SaverMaker/TextFile.h"
#include "base/AsciiText.h"

namespace imagesaver::maker {
namespace {

constexpr const char* kSet = "Set";

// Numbers the saver takes only within a range: beyond it the settings
// dialog pulls them in, or the saver reads them as something else.
struct TRange {
  const char* name;
  int low, high;
};
// Matched by key name alone, without the section; an entry here replaces the range that Set
// derives from the key's kind.
constexpr TRange kRanges[] = {
    {"ImageInterval", 1, 1000},  // the dialog's range; 0 stops the show after one picture
    {"EffectSpeed2", 1, 5},      // the speed table
    {"FontSize", 1, 500},
};
constexpr int kMaxColour = 0xFFFFFF;

// Keys that name a file the saver loads: the kit takes those files along
// (--splash, --background), a path set by hand would not travel.
constexpr const char* kFileKeys[][2] = {{"SplashImage", "--splash"}, {"Back_Image_Filename", "--background"}};

std::string DisplayName(const TSettingKeyInfo& k) {
  return SameText(k.section, kSet) ? std::string(k.name) : std::string(k.section) + "." + k.name;
}

// Edit distance, ignoring ASCII case, kept in a single row: before cell j is overwritten, row[j]
// is the value above, row[j - 1] the one to the left, and diagonal the old row[j - 1]. "FontSise"
// against "FontSize" gives 1, for one changed letter.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      const std::size_t change = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + change});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string NearestKeys(const std::string& key) {
  struct Near {
    std::size_t distance, order;
    std::string name;
  };
  std::vector<Near> all;
  const auto keys = SettingKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string name = DisplayName(keys[i]);
    // A caption key asked for without its section is as near as it gets.
    const std::size_t bare = Distance(key, keys[i].name) + (name == keys[i].name ? 0 : 1);
    all.push_back({std::min(Distance(key, name), bare), i, name});
  }
  // Equal distances fall back to table order, because std::sort alone does not keep it and the
  // message would not be predictable.
  std::sort(all.begin(), all.end(),
            [](const Near& a, const Near& b) { return a.distance != b.distance ? a.distance < b.distance : a.order < b.order; });
  std::string text;
  for (std::size_t i = 0; i < 3 && i < all.size(); ++i) text += (i ? ", " : "") + all[i].name;
  return text;
}

std::optional<std::size_t> FindKey(const std::string& section, const std::string& name) {
  const auto keys = SettingKeys();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (SameText(keys[i].section, section) && SameText(keys[i].name, name)) return i;
  return std::nullopt;
}

// #RRGGBB as the saver's colour number, red in the lowest byte.
std::optional<int> HtmlColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  // The "$" marks hexadecimal. "#FF8000" is read as 0xFF8000 and, with its outer bytes swapped,
  // returned as 0x0080FF, which is 33023.
  auto number = StrToIntText("$" + text.substr(1));
  if (!number) return std::nullopt;
  const auto rgb = static_cast<std::uint32_t>(*number);
  return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// The value the saver reads from "section.key=value", written back as the
// saver writes it.
std::string RoundTrip(std::size_t index, const std::string& value) {
  const TSettingKeyInfo& k = SettingKeys()[index];
  TTextFile file;
  TIniFile ini(file, "scratch");
  ini.WriteString(k.section, k.name, value);
  TSaverSetting read;
  // A default record takes the value, so nothing of the draft is touched while a value is only
  // being tried.
  ReadSettingKey(ini, index, read, read);
  return StoredValue(read, index);
}

}  // namespace

std::string StoredValue(const TSaverSetting& s, std::size_t index) {
  const TSettingKeyInfo& k = SettingKeys()[index];
  TTextFile file;
  TIniFile ini(file, "scratch");
  WriteSettingKey(ini, index, s);
  // A file of one section and one key: "[section]", CR LF, "name=", the value, CR LF.
  const std::string& text = ini.Text();
  // The 4 counts the two brackets, CR and LF. "[Set]", CR LF, "FontSize=12", CR LF is 20
  // characters long; the value starts at 3 + 4 + 8 + 1 = 16, and dropping the last CR LF leaves
  // the 2 characters "12".
  const std::size_t start = std::string(k.section).size() + 4 + std::string(k.name).size() + 1;
  return text.substr(start, text.size() - start - 2);
}

std::optional<std::string> TSettingsDraft::Set(const std::string& key, const std::string& value) {
  std::string section = kSet, name = key;
  // Only the first dot separates the section, so further dots stay in the name.
  if (const std::size_t dot = key.find('.'); dot != std::string::npos) {
    section = key.substr(0, dot);
    name = key.substr(dot + 1);
  }
  const auto index = FindKey(section, name);
  if (!index) return "unknown settings key \"" + key + "\"; the nearest are " + NearestKeys(key);
  const TSettingKeyInfo& k = SettingKeys()[*index];
  const std::string shown = DisplayName(k);
  for (const auto& fileKey : kFileKeys)
    if (SameText(k.name, fileKey[0]))
      return shown + " names a file that would not travel with the saver: give it with " + fileKey[1];

  std::string canonical;
  const auto number = StrToIntText(value);
  switch (k.kind) {
    case TSettingKind::YesNo:
    case TSettingKind::Switch:
      // An empty optional differs from both 0 and 1, so text that is no number is refused here
      // too, and the dereference below always has a value.
      if (number != 0 && number != 1) return shown + " is a switch: 1 or 0, not \"" + value + "\"";
      canonical = std::to_string(*number);
      break;
    case TSettingKind::Number:
    case TSettingKind::Place: {
      if (!number) return shown + " takes a whole number, not \"" + value + "\"";
      // A Place runs from 0 to 5 and a Number over the full int range, unless kRanges has an entry
      // for the name.
      int low = k.kind == TSettingKind::Place ? 0 : INT32_MIN, high = k.kind == TSettingKind::Place ? 5 : INT32_MAX;
      for (const TRange& r : kRanges)
        if (SameText(r.name, k.name)) low = r.low, high = r.high;
      if (*number < low || *number > high)
        return shown + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
               value;
      canonical = std::to_string(*number);
      break;
    }
    case TSettingKind::Colour: {
      // A plain number is taken as the saver's own colour value, with no bytes swapped; only text
      // that is no number is tried as #RRGGBB.
      const auto colour = number ? number : HtmlColour(value);
      if (!colour || *colour < 0 || *colour > kMaxColour)
        return shown + " takes a colour: #RRGGBB, or a number from 0 to " + std::to_string(kMaxColour) +
               " with red in the lowest byte, not \"" + value + "\"";
      canonical = std::to_string(*colour);
      break;
    }
    case TSettingKind::Text:
      // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
      // refuse them as control characters.
      for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20) return shown + " cannot hold a line break or control character";
      canonical = value;
      break;
  }
  // This must come before the record changes: a refused value leaves both settings_ and given_ as
  // they were.
  if (const std::string read = RoundTrip(*index, canonical); read != canonical)
    return shown + ": the saver would read \"" + value + "\" as \"" + read + "\"";

  TTextFile file;
  TIniFile ini(file, "scratch");
  ini.WriteString(k.section, k.name, canonical);
  ReadSettingKey(ini, *index, settings_, settings_);
  // Stored in the table's spelling. Setting a key again adds a second pair, which does not change
  // WasSet's answer; values changed through Settings() are not recorded here.
  given_.emplace_back(k.section, k.name);
  return std::nullopt;
}

bool TSettingsDraft::WasSet(const std::string& section, const std::string& name) const {
  return std::any_of(given_.begin(), given_.end(),
                     [&](const auto& g) { return SameText(g.first, section) && SameText(g.second, name); });
}

std::string TSettingsDraft::Text(const std::vector<TIniSection>& sections) const {
  TTextFile none;
  TIniFile ini(none, "settings");
  // Keys that were never given are written too, with whatever the record holds.
  for (std::size_t i = 0; i < SettingKeys().size(); ++i) WriteSettingKey(ini, i, settings_);
  for (const TIniSection& section : sections)
    for (const auto& [key, value] : section.keys) ini.WriteString(section.name, key, value);
  return ini.Text();
}

std::size_t KeyListBytes(const TIniSection& section) {
  std::size_t bytes = 0;
  for (const auto& key : section.keys) bytes += key.first.size() + 1;
  return bytes;
}

std::optional<std::string> CheckKeyLists(const std::string& text, const std::vector<TIniSection>& sections) {
  TTextFile file(text);
  TIniFile ini(file, "settings");
  for (const TIniSection& section : sections) {
    if (section.keys.empty()) continue;
    std::vector<std::string> written;
    for (const auto& key : section.keys) written.push_back(key.first);
    // Count, order and spelling must all match. The byte count is worked out only after a
    // mismatch, to tell a list too long for the buffer from names that are read back differently.
    if (ini.ReadSection(section.name) == written) continue;
    const std::size_t bytes = KeyListBytes(section);
    if (bytes > kKeyListCapacity)
      return "section [" + section.name + "] would list " + std::to_string(section.keys.size()) + " entries in " +
             std::to_string(bytes) + " bytes; the saver reads " + std::to_string(kKeyListCapacity) +
             " bytes of a section's names";
    return "the saver would not read the entries of section [" + section.name + "] as written";
  }
  return std::nullopt;
}

}  // namespace imagesaver::maker
