#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Daskelscreen/PictureFormats.h"
#include "QelScreensaverClass/PathHelpers.h"
#include "QelScreensaverClass/Screensaver.h"
#include "base/Wildcard.h"

namespace imagesaver {
namespace {
const std::string kResource = "(Resource) ";
}  // namespace

bool TScreensaver::ResolveMediaEntry(std::string& entry) {
  IFileSystem& fs = host_.FileSystem;
  // "=" cannot stand in a key, so the builder writes it as "**".
  for (std::size_t at = entry.find("**"); at != std::string::npos; at = entry.find("**", at + 1))
    entry.replace(at, 2, "=");
  if (entry.empty()) return false;
  if (entry.find("://") != std::string::npos) return true;
  // A relative name that the current folder does not hold is looked for in
  // the saver's own folder: the author's kit writes its media that way, so
  // the saver keeps them wherever it is moved or installed.
  const auto inSaverFolder = [&](bool folder) {
    if (!IsRelativePath(entry)) return false;
    const std::string path = ProgramDirectory + entry;
    if (!(folder ? fs.DirectoryExists(path) : fs.FileExists(path))) return false;
    entry = path;
    return true;
  };
  if (IsPathDelimiter(entry.back(), PathDelimiter())) return fs.DirectoryExists(entry) || inSaverFolder(true);
  if (entry.compare(0, kResource.size(), kResource) == 0) return fs.FileExists(entry.substr(kResource.size()));
  if (fs.FileExists(entry) || inSaverFolder(false)) return true;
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
  listNames_.reset();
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

class TScreensaver::TListNames {
 public:
  TListNames(TStringList& list, ICollation& collation) : list_(list), collation_(collation) {}
  bool Of(const TStringList& list) const { return &list == &list_ && indexed_ <= list.size(); }
  // Appends the name unless the list holds it already.
  void AddNew(const std::string& name) {
    CatchUp();
    if (!Insert(collation_.SortKey(name))) return;
    list_.push_back(name);
    ++indexed_;
  }

 private:
  void CatchUp() {
    for (; indexed_ < list_.size(); ++indexed_) Insert(collation_.SortKey(list_[indexed_]));
  }
  // Whether the key is new. The set holds views of keys kept in blocks that
  // never move: a photo library's hundred thousand keys are not a hundred
  // thousand allocations. A key already there gives its copy back.
  bool Insert(std::string_view key) {
    if (room_ < key.size()) {
      const std::size_t size = std::max(kBlock, key.size());
      blocks_.push_back(std::make_unique<char[]>(size));
      next_ = blocks_.back().get();
      room_ = size;
    }
    std::copy(key.begin(), key.end(), next_);
    if (!keys_.insert(std::string_view(next_, key.size())).second) return false;
    next_ += key.size();
    room_ -= key.size();
    return true;
  }
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  TStringList& list_;
  ICollation& collation_;
  std::size_t indexed_ = 0;
  std::unordered_set<std::string_view> keys_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

TScreensaver::TListNames& TScreensaver::NamesOf(TStringList& list) {
  if (!listNames_ || !listNames_->Of(list)) listNames_ = std::make_shared<TListNames>(list, host_.Collation);
  return *listNames_;
}

void TScreensaver::AddPictureFolder(const std::string& folder, TStringList& list) {
  if (!host_.FileSystem.DirectoryExists(folder)) return;
  // The folder is read once; each format's masks pick from what it holds.
  TStringList names;
  ListFiles(folder, "*", names);
  for (const PictureFormat& format : PictureFormats())
    for (std::string_view mask : format.folderMasks) AddMatchingFiles(folder, names, mask, list);
}

void TScreensaver::AddFolderFiles(const std::string& folder, const std::string& mask, TStringList& list) {
  TStringList names;
  ListFiles(folder, mask, names);
  AddMatchingFiles(folder, names, mask, list);
}

void TScreensaver::AddMatchingFiles(const std::string& folder, const TStringList& names, std::string_view mask,
                                    TStringList& list) {
  ICollation& collation = host_.Collation;
  struct Sorted {
    std::string key;
    const std::string* name;
  };
  std::vector<Sorted> matching;
  for (const std::string& name : names)
    if (MatchesMask(name, mask)) matching.push_back({collation.SortKey(name), &name});
  std::sort(matching.begin(), matching.end(), [](const Sorted& a, const Sorted& b) {
    return a.key != b.key ? a.key < b.key : *a.name < *b.name;
  });
  TListNames& present = NamesOf(list);
  for (const Sorted& m : matching) present.AddNew(folder + *m.name);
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
