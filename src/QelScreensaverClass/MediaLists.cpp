#include <algorithm>
#include <unordered_set>

#include "Daskelscreen/PictureFormats.h"
#include "QelScreensaverClass/PathHelpers.h"
#include "QelScreensaverClass/Screensaver.h"

namespace imagesaver {
namespace {
const std::string kResource = "(Resource) ";

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

bool TScreensaver::ResolveMediaEntry(std::string& entry) {
  IFileSystem& fs = host_.FileSystem;
  // "=" cannot stand in a key, so the builder writes it as "**".
  for (std::size_t at = entry.find("**"); at != std::string::npos; at = entry.find("**", at + 1))
    entry.replace(at, 2, "=");
  if (entry.empty()) return false;
  if (entry.find("://") != std::string::npos) return true;
  if (IsPathDelimiter(entry.back(), PathDelimiter())) return fs.DirectoryExists(entry);
  if (entry.compare(0, kResource.size(), kResource) == 0) return fs.FileExists(entry.substr(kResource.size()));
  if (fs.FileExists(entry)) return true;
  // Moved media: look beside the program, then in the builder's samples.
  std::string name = ExtractFileName(entry, PathDelimiter());
  for (const std::string& folder : {ProgramDirectory, BuilderDirectory + "sample" + PathDelimiter()}) {
    if (fs.FileExists(folder + name)) {
      entry = folder + name;
      return true;
    }
  }
  return false;
}

void TScreensaver::LoadMediaList(const std::string& section, TStringList& list) {
  if (!SettingsFile) return;
  IFileSystem& fs = host_.FileSystem;
  const bool pictures = &list == &Settings.PictureList;
  const bool web = &list == &Settings.WebList;
  for (const std::string& key : SettingsFile->ReadSection(section)) {
    std::string entry = key;
    if (!ResolveMediaEntry(entry)) continue;
    if (!SettingsFile->ReadBool(section, key, true)) continue;
    if (pictures && fs.DirectoryExists(entry)) {
      AddPictureFolder(entry, list);
      continue;
    }
    if (web && fs.DirectoryExists(entry)) {
      AddShortcutFolder(entry, list);
      continue;
    }
    if (web && entry.compare(0, kResource.size(), kResource) == 0) continue;
    list.push_back(entry);
  }
}

void TScreensaver::AddPictureFolder(const std::string& folder, TStringList& list) {
  if (!host_.FileSystem.DirectoryExists(folder)) return;
  for (const PictureFormat& format : PictureFormats())
    for (std::string_view mask : format.folderMasks) AddFolderFiles(folder, std::string(mask), list);
}

bool TScreensaver::ContainsNoCase(const TStringList& list, const std::string& name) {
  for (const std::string& item : list)
    if (item.size() == name.size() || !IsAscii(item) || !IsAscii(name))
      if (host_.Collation.CompareNoCase(item, name) == 0) return true;
  return false;
}

void TScreensaver::AddFolderFiles(const std::string& folder, const std::string& mask, TStringList& list) {
  TStringList names;
  ListFiles(folder, mask, names);
  ICollation& collation = host_.Collation;
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return collation.CompareNoCase(a, b) < 0; });
  // ASCII names are looked up by their lower-case form; others go through
  // the locale's comparison, which also folds accented letters.
  std::unordered_set<std::string> present;
  for (const std::string& item : list)
    if (IsAscii(item)) present.insert(LowerCase(item));
  for (const std::string& name : names) {
    std::string full = folder + name;
    bool known = IsAscii(full) ? present.count(LowerCase(full)) != 0 : ContainsNoCase(list, full);
    if (known) continue;
    list.push_back(full);
    if (IsAscii(full)) present.insert(LowerCase(full));
  }
}

void TScreensaver::AddShortcutFolder(const std::string& folder, TStringList& list) {
  if (!host_.FileSystem.DirectoryExists(folder)) return;
  TStringList names;
  ListFiles(folder, "*.url", names);
  for (const std::string& name : names) {
    TIniFile shortcut(host_.FileSystem, folder + name);
    std::string url = shortcut.ReadString("InternetShortcut", "URL", "");
    if (!url.empty()) list.push_back(url);
  }
}

}  // namespace imagesaver
