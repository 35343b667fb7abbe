#include "QelScreensaverClass/PictureTree.h"

#include <algorithm>

#include "Daskelscreen/PictureFormats.h"
#include "QelScreensaverClass/PathHelpers.h"
#include "base/AsciiText.h"

namespace imagesaver {
namespace {

// Deeper than any tree a person keeps; a system that cannot say which
// folder a link leads to still ends a loop here.
constexpr int kMaxDepth = 64;

}  // namespace

// Called for every file of a tree: no allocation.
bool IsPictureName(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  char ext[16];
  if (dot == std::string_view::npos || name.size() - dot > sizeof ext) return false;
  const std::size_t n = name.size() - dot;
  for (std::size_t i = 0; i < n; ++i) ext[i] = AsciiUpper(name[dot + i]);
  for (const PictureFormat& format : PictureFormats())
    for (std::string_view known : format.extensions)
      if (known == std::string_view(ext, n)) return true;
  return false;
}

bool IsMusicName(std::string_view name) {
  const std::string ext = UpperExtension(name);
  for (std::string_view known : {".MP3", ".WAV", ".OGG", ".OGA", ".FLAC", ".AIF", ".AIFF"})
    if (ext == known) return true;
  return false;
}

TFileTree::TFileTree(IFileSystem& files, ICollation& collation, TNameFilter wanted, std::vector<std::string>& list)
    : files_(files),
      collation_(collation),
      wanted_(std::move(wanted)),
      list_(list),
      delimiter_(files.PathDelimiter()) {
  if (!list_.empty()) listed_.emplace(list_.begin(), list_.end());
}

void TFileTree::AddFile(const std::string& path) {
  if (!listed_) listed_.emplace(list_.begin(), list_.end());
  if (listed_->insert(path).second) list_.push_back(path);
}

void TFileTree::Append(std::string&& path) {
  if (listed_ && !listed_->insert(path).second) return;
  list_.push_back(std::move(path));
}

bool TFileTree::Add(const std::string& path) {
  if (files_.DirectoryExists(path)) return AddFolder(path);
  if (!files_.FileExists(path)) return false;
  AddFile(path);
  return true;
}

bool TFileTree::AddFolder(const std::string& folder) {
  std::string top = folder;
  // A folder written with its delimiter keeps one, and the root keeps its own.
  while (top.size() > 1 && IsPathDelimiter(top.back(), delimiter_) && IsPathDelimiter(top[top.size() - 2], delimiter_))
    top.pop_back();
  if (!files_.DirectoryExists(top)) return false;
  Walk(top, 0);
  return true;
}

void TFileTree::Walk(const std::string& folder, int depth) {
  std::optional<TFolderListing> listing = files_.ListFolder(folder);
  if (!listing) return;
  if (listing->identity && !visited_.insert(*listing->identity).second) return;

  // Files and subfolders in one order: a subfolder's key ends with the
  // delimiter, as its part of a longer path does.
  struct TEntry {
    std::string key;
    TFolderEntry* entry;
  };
  std::vector<TEntry> entries;
  entries.reserve(listing->entries.size());
  const std::string delimiter(1, delimiter_);
  for (TFolderEntry& e : listing->entries) {
    if (e.hidden) continue;
    if (e.folder) {
      if (depth + 1 < kMaxDepth) entries.push_back({collation_.SortKey(e.name) + delimiter, &e});
    } else if (wanted_(e.name)) {
      entries.push_back({collation_.SortKey(e.name), &e});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.key != b.key ? a.key < b.key : a.entry->name < b.entry->name;
  });

  std::string prefix = folder;
  if (prefix.empty() || !IsPathDelimiter(prefix.back(), delimiter_)) prefix += delimiter_;
  for (const TEntry& e : entries) {
    std::string path = prefix + e.entry->name;
    if (e.entry->folder)
      Walk(path, depth + 1);
    else
      Append(std::move(path));
  }
}

}  // namespace imagesaver
