#pragma once
// Pictures (or music) named on a command line, and every such file in the
// folders named and in all their subfolders, as one list. Hidden files and
// folders are left out; a folder reached twice (through a link, or named
// twice) is read once, so a link that leads back up ends there. Each
// folder's tree comes in the order of its paths without regard to letter
// case: a folder's files and subfolders are sorted together by the
// collation's keys, a subfolder's name counting with its delimiter, which
// for keys made a character at a time is the order of the whole paths.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/Collation.h"
#include "host/FileSystem.h"

namespace imagesaver {

class TFileTree {
 public:
  // Which file names the list takes (by their extension, say).
  using TNameFilter = std::function<bool(std::string_view name)>;
  TFileTree(IFileSystem& files, ICollation& collation, TNameFilter wanted, std::vector<std::string>& list);

  // A file named: appended as it is written, unless the list holds it.
  void AddFile(const std::string& path);
  // A folder and its subfolders, each file of them that the filter takes
  // appended under folder + its path from there; false when the folder
  // cannot be read at all.
  bool AddFolder(const std::string& folder);
  // A folder or a file, whichever the name stands for; false when it names
  // neither.
  bool Add(const std::string& path);

 private:
  void Walk(const std::string& folder, int depth);
  void Append(std::string&& path);

  IFileSystem& files_;
  ICollation& collation_;
  TNameFilter wanted_;
  std::vector<std::string>& list_;
  const char delimiter_;
  // The paths the list holds, made once a file is named by itself (or when
  // the list held some at the start): trees alone cannot list a path
  // twice, as no folder is read twice.
  std::optional<std::unordered_set<std::string>> listed_;
  // Folders read so far, by volume and identity.
  struct TIdentityHash {
    std::size_t operator()(const TFolderIdentity& id) const {
      return std::hash<std::uint64_t>()(id.identity * 0x9E3779B97F4A7C15ull ^ id.volume);
    }
  };
  std::unordered_set<TFolderIdentity, TIdentityHash> visited_;
};

// A picture file the saver can show (by its extension).
bool IsPictureName(std::string_view name);
// A music file the native players know (MP3 through the MPEG library,
// WAV, OGG, FLAC and AIFF through the media player).
bool IsMusicName(std::string_view name);

}  // namespace imagesaver
