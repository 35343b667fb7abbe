#pragma once
// An in-memory file system with Windows rules: "C:\Pics\a.jpg" style paths,
// names compared without regard to case, "/" accepted for "\", relative
// names taken from a current folder. Folders list their files in the order
// they were added. Tests can make files unreadable or read-only, put a pipe
// or a device under a file's name, give short names a long display name,
// hide files and folders, link a name to a folder (every path through the
// link names what lies in that folder) and make the next replace fail. Safe to use from several threads (a worker
// reads pictures ahead while the main thread runs).
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/FileSystem.h"

namespace imagesaver::headless {

class MemoryFileSystem : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) override;
  // Files in the order they were added, then folders in that order, then
  // links to folders; a folder's identity is its number among the folders.
  std::optional<TFolderListing> ListFolder(const std::string& folder) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override;
  bool CreateNewFile(const std::string& path, const std::string& data) override;
  bool ReplaceFile(const std::string& path, const std::string& data) override;
  bool DeleteFile(const std::string& path) override;
  std::optional<std::string> DisplayName(const std::string& path) override;
  // The size and a count of the writes to the file (no clock here).
  std::optional<TFileStamp> Stamp(const std::string& path) override;
  // The date a test gave the file; nothing otherwise.
  std::optional<TDate> ModifiedDate(const std::string& path) override;
  void SetModifiedDate(const std::string& path, const TDate& date);

  // Adds or overwrites a file, creating its folders.
  void AddFile(const std::string& path, const std::string& data = {});
  void AddDirectory(const std::string& path);
  // A name in an existing folder that leads to the target folder (which
  // may lie above it: a loop).
  void AddFolderLink(const std::string& path, const std::string& target);
  // The hidden attribute on a file or folder.
  void SetHidden(const std::string& path, bool hidden = true);
  void SetUnreadable(const std::string& path, bool unreadable = true);
  void SetReadOnly(const std::string& path, bool readOnly = true);
  // A pipe or a device under this name: no file, neither read nor replaced.
  void AddSpecialFile(const std::string& path);
  void SetDisplayName(const std::string& path, const std::string& displayName);
  void FailNextReplace() { failReplace_ = true; }
  void SetCurrentDirectory(const std::string& dir) { current_ = dir; }
  int ReadCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return reads_;
  }

  // Full path with "\" separators, no trailing "\" (except a drive root),
  // through the links to the folders they lead to.
  std::string Normalize(const std::string& path) const;

 private:
  static std::string Key(const std::string& normalized);
  // Normalize without following links.
  std::string Lexical(const std::string& path) const;
  struct File {
    std::string path, data;
    bool unreadable = false;
    bool readOnly = false;
    std::int64_t written = 0;
    std::optional<TDate> modified;
  };
  std::map<std::string, File> files_;   // by lower-case path
  std::vector<std::string> order_;      // lower-case paths in creation order
  struct Directory {
    std::string path;
    std::uint64_t number;
  };
  std::map<std::string, Directory> directories_;  // by lower-case path
  std::vector<std::string> directoryOrder_;       // lower-case paths in creation order
  struct Link {
    std::string path, target;
  };
  std::map<std::string, Link> links_;             // by lower-case path
  std::set<std::string> hidden_;                  // lower-case paths
  std::set<std::string> special_;       // lower-case paths of pipes and devices
  std::map<std::string, std::string> displayNames_;
  std::string current_ = "C:\\";
  bool failReplace_ = false;
  int reads_ = 0;
  std::int64_t writes_ = 0;
  mutable std::recursive_mutex mutex_;
};

}  // namespace imagesaver::headless
