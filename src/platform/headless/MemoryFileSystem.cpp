/*
 * Keeps files, folders and folder links in maps keyed by lower-case full path, while the entries
 * hold the spelling shown to callers. Paths first go through Normalize, which makes them absolute
 * and follows links, and then through Key, so every spelling of a name meets at one entry.
 * Separate vectors remember creation order for the listings and must stay in step with the maps.
 * The mutex is recursive because locked operations call one another, as CreateNewFile calls
 * FileExists and AddFile.
 */
#include "platform/headless/MemoryFileSystem.h"

#include <algorithm>

#include "base/Wildcard.h"

namespace imagesaver::headless {
namespace {
// Folds only ASCII letters; other bytes are left alone, so accented letters that differ in case
// stay different names.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Takes no lock itself; the operations below call it with the mutex held. Each pass replaces one
// link prefix by its target and looks again, since the target may run through another link.
std::string MemoryFileSystem::Normalize(const std::string& path) const {
  std::string out = Lexical(path);
  // A path that runs through a link goes on in the link's target; a chain
  // longer than the system would follow names nothing new.
  for (int hops = 0; hops < 40 && !links_.empty(); ++hops) {
    const std::string k = Key(out);
    // A prefix sorts before the longer names that start with it, so walking back from upper_bound
    // meets an exact match first and then the longest link that contains the path.
    auto it = links_.upper_bound(k);
    bool moved = false;
    while (it != links_.begin()) {
      --it;
      const std::string& link = it->first;
      // The match must end at a separator: a link c:\pics applies to c:\pics\a.jpg but not to
      // c:\picsold.
      if (k.compare(0, link.size(), link) == 0 && (k.size() == link.size() || k[link.size()] == '\\')) {
        std::string rest = out.substr(link.size());
        const std::string& target = it->second.target;
        if (!target.empty() && target.back() == '\\' && !rest.empty()) rest.erase(0, 1);
        out = target + rest;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return out;
}

std::string MemoryFileSystem::Lexical(const std::string& path) const {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  bool absolute = (p.size() >= 2 && p[1] == ':') || (p.size() >= 2 && p[0] == '\\' && p[1] == '\\');
  if (!absolute) {
    std::string base = current_;
    std::replace(base.begin(), base.end(), '/', '\\');
    // A path with a leading separator takes only the drive from the current folder: \Pics under
    // C:\Work becomes C:\Pics. Other relative names are appended to the whole folder.
    if (!p.empty() && p[0] == '\\') p = base.substr(0, 2) + p;
    else p = (base.empty() || base.back() == '\\' ? base : base + "\\") + p;
  }
  // Resolve "." and ".." and double separators.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t sep = p.find('\\', start);
    std::string part = p.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (part == "..") {
      // The first part, the drive, is never removed, so C:\..\a becomes C:\a.
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  if (parts.size() == 1) out += "\\";
  return out;
}

std::string MemoryFileSystem::Key(const std::string& normalized) {
  std::string k = normalized;
  for (char& c : k) c = Lower(c);
  return k;
}

void MemoryFileSystem::AddDirectory(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string n = Normalize(path);
  while (true) {
    const std::string k = Key(n);
    // Folders are not removed, so the size plus one is a number no other folder has. A folder
    // already known keeps its number, spelling and place in the order.
    if (directories_.emplace(k, Directory{n, directoryOrder_.size() + 1}).second) directoryOrder_.push_back(k);
    std::size_t sep = n.find_last_of('\\');
    // Climbs to the drive root and stops there: C:\Pics\Old adds itself, then C:\Pics, then C:\.
    if (sep == std::string::npos || n.size() <= 3) break;
    n = n.substr(0, sep);
    if (n.size() == 2) n += "\\";
  }
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& data) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string n = Normalize(path);
  std::size_t sep = n.find_last_of('\\');
  if (sep != std::string::npos) AddDirectory(n.substr(0, sep + 1));
  std::string k = Key(n);
  auto it = files_.find(k);
  if (it == files_.end()) {
    files_[k] = File{n, data, false, false, ++writes_};
    order_.push_back(k);
  } else {
    it->second.data = data;
    // Overwriting keeps the file's place in the listing, its flags and its modified date. The
    // write counter is shared by the whole file system, so the stamp changes even when the new
    // data has the same size.
    it->second.written = ++writes_;
  }
}

void MemoryFileSystem::AddFolderLink(const std::string& path, const std::string& target) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The link's own name is not followed, so adding it again replaces the link instead of creating
  // one inside its target. The target is resolved now, through the links that exist at this
  // moment.
  const std::string n = Lexical(path);
  links_[Key(n)] = Link{n, Normalize(target)};
}

void MemoryFileSystem::SetHidden(const std::string& path, bool hidden) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Keyed without following links, so a link can be hidden while its target folder stays visible.
  const std::string k = Key(Lexical(path));
  if (hidden)
    hidden_.insert(k);
  else
    hidden_.erase(k);
}

void MemoryFileSystem::SetUnreadable(const std::string& path, bool unreadable) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A name with no file is ignored.
  auto it = files_.find(Key(Normalize(path)));
  if (it != files_.end()) it->second.unreadable = unreadable;
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files_.find(Key(Normalize(path)));
  if (it != files_.end()) it->second.readOnly = readOnly;
}

void MemoryFileSystem::AddSpecialFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string n = Normalize(path);
  std::size_t sep = n.find_last_of('\\');
  if (sep != std::string::npos) AddDirectory(n.substr(0, sep + 1));
  // Special names stay out of files_, so FileExists and ReadFile find nothing there, while
  // CreateNewFile and ReplaceFile look in this set and refuse.
  special_.insert(Key(n));
}

void MemoryFileSystem::SetDisplayName(const std::string& path, const std::string& displayName) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  displayNames_[Key(Normalize(path))] = displayName;
}

bool MemoryFileSystem::FileExists(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (path.empty()) return false;
  return files_.count(Key(Normalize(path))) != 0;
}

bool MemoryFileSystem::DirectoryExists(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (path.empty()) return false;
  return directories_.count(Key(Normalize(path))) != 0;
}

std::vector<std::string> MemoryFileSystem::ListFiles(const std::string& folder, const std::string& mask) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<std::string> names;
  std::string dir = Normalize(folder);
  if (!directories_.count(Key(dir))) return names;
  // The closing separator keeps C:\Pics from matching C:\PicsOld; a root already has one.
  std::string prefix = Key(dir.back() == '\\' ? dir : dir + "\\");
  for (const std::string& k : order_) {
    if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0) continue;
    // A further separator means the file lies in a subfolder.
    if (k.find('\\', prefix.size()) != std::string::npos) continue;
    const File& f = files_.at(k);
    std::string name = f.path.substr(f.path.find_last_of('\\') + 1);
    if (MatchesMask(name, mask)) names.push_back(name);
  }
  return names;
}

std::optional<TFolderListing> MemoryFileSystem::ListFolder(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string dir = Normalize(folder);
  auto self = directories_.find(Key(dir));
  if (self == directories_.end()) return std::nullopt;
  TFolderListing listing;
  // A folder reached through a link resolves to the same entry and reports the same number, which
  // lets a caller recognise a loop.
  listing.identity = TFolderIdentity{1, self->second.number};
  const std::string prefix = Key(dir.back() == '\\' ? dir : dir + "\\");
  const auto inside = [&prefix](const std::string& k) {
    return k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0 &&
           k.find('\\', prefix.size()) == std::string::npos;
  };
  const auto name = [](const std::string& path) { return path.substr(path.find_last_of('\\') + 1); };
  for (const std::string& k : order_)
    if (inside(k)) listing.entries.push_back({name(files_.at(k).path), false, hidden_.count(k) != 0});
  for (const std::string& k : directoryOrder_)
    if (inside(k)) listing.entries.push_back({name(directories_.at(k).path), true, hidden_.count(k) != 0});
  for (const auto& [k, link] : links_)
    if (inside(k) && directories_.count(Key(Normalize(link.path))))
      listing.entries.push_back({name(link.path), true, hidden_.count(k) != 0});
  return listing;
}

std::optional<std::string> MemoryFileSystem::ReadFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Failed reads count too.
  ++reads_;
  auto it = files_.find(Key(Normalize(path)));
  if (it == files_.end() || it->second.unreadable) return std::nullopt;
  return it->second.data;
}

std::optional<std::string> MemoryFileSystem::ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files_.find(Key(Normalize(path)));
  // A file of exactly maxBytes is still read; a larger one is turned down before ReadFile, so it
  // does not add to the read count.
  if (it != files_.end() && it->second.data.size() > maxBytes) return std::nullopt;
  return ReadFile(path);
}

bool MemoryFileSystem::CreateNewFile(const std::string& path, const std::string& data) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (FileExists(path) || DirectoryExists(path) || special_.count(Key(Normalize(path)))) return false;
  std::string n = Normalize(path);
  std::size_t sep = n.find_last_of('\\');
  // Unlike AddFile, this does not create missing folders.
  if (sep == std::string::npos || !DirectoryExists(n.substr(0, sep + 1))) return false;
  AddFile(n, data);
  return true;
}

bool MemoryFileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failReplace_) {
    // The requested failure is used up by this call, whatever path it was given.
    failReplace_ = false;
    return false;
  }
  std::string n = Normalize(path);
  std::size_t sep = n.find_last_of('\\');
  // The file itself may be missing, in which case AddFile creates it; only its folder must exist.
  if (sep == std::string::npos || !DirectoryExists(n.substr(0, sep + 1)) || DirectoryExists(n) ||
      special_.count(Key(n)))
    return false;
  if (auto it = files_.find(Key(n)); it != files_.end() && it->second.readOnly) return false;
  AddFile(n, data);
  return true;
}

bool MemoryFileSystem::DeleteFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string k = Key(Normalize(path));
  if (!files_.erase(k)) return false;
  // The listings look up each name from order_ with files_.at, which would throw on a name left
  // behind.
  order_.erase(std::remove(order_.begin(), order_.end(), k), order_.end());
  return true;
}

std::optional<std::string> MemoryFileSystem::DisplayName(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = displayNames_.find(Key(Normalize(path)));
  if (it == displayNames_.end()) return std::nullopt;
  return it->second;
}

std::optional<TFileStamp> MemoryFileSystem::Stamp(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files_.find(Key(Normalize(path)));
  if (it == files_.end()) return std::nullopt;
  return TFileStamp{it->second.data.size(), it->second.written};
}

std::optional<TDate> MemoryFileSystem::ModifiedDate(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files_.find(Key(Normalize(path)));
  if (it == files_.end()) return std::nullopt;
  return it->second.modified;
}

void MemoryFileSystem::SetModifiedDate(const std::string& path, const TDate& date) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files_.find(Key(Normalize(path)));
  if (it != files_.end()) it->second.modified = date;
}

}  // namespace imagesaver::headless
