#pragma once
// The real file system of a native build: paths are the system's own (a
// slash between folders, names as UTF-8 bytes), ReplaceFile writes a
// temporary file beside the target and renames it over it. Only regular
// files count as files; a pipe is opened without blocking and refused;
// folders are listed from what the listing says of each entry. The
// Windows paths of a settings file work too: a backslash separates folders
// like a slash, and a drive letter names the folder it is mapped to (a path
// on a drive without a folder names nothing).
#include <map>

#include "host/FileSystem.h"

namespace imagesaver::posix {

class LinuxFileSystem : public IFileSystem {
 public:
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) override;
  // Hidden: a name that starts with ".". The folder's identity is its
  // device and inode.
  std::optional<TFolderListing> ListFolder(const std::string& folder) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) override;
  std::optional<std::string> ReadFileStart(const std::string& path, std::uint64_t bytes) override;
  std::optional<TFileStamp> Stamp(const std::string& path) override;
  // The local day of the modification time, in the process's time zone.
  std::optional<TDate> ModifiedDate(const std::string& path) override;
  bool CreateNewFile(const std::string& path, const std::string& data) override;
  bool ReplaceFile(const std::string& path, const std::string& data) override;
  bool DeleteFile(const std::string& path) override;
  char PathDelimiter() const override { return '/'; }
  std::string SystemPath(const std::string& path) override;

  // "C:" (any letter case) stands for folder from now on.
  void MapDrive(char letter, const std::string& folder);

 private:
  std::map<char, std::string> drives_;
};

}  // namespace imagesaver::posix
