#pragma once
// Files as the core sees them. Paths are byte strings in the system's narrow
// encoding; Windows-style paths ("C:\Pics\a.jpg") are what the saver deals
// in, and every port accepts them. A file here is a regular file: a pipe, a
// device or a folder under a picture's name is no file, is never read (a pipe
// would block the saver for ever) and never replaced; its kind is found out
// without anything that could block.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Dates.h"

namespace imagesaver {

// What tells one version of a file from another: its size, the time it was
// last written, the time its entry last changed (a copy that keeps the
// written time, or a change of attributes, moves it) and which file the
// name stands for (a file renamed over it is another), each in the system's
// own units; 0 where the system cannot say.
struct TFileStamp {
  std::uint64_t size = 0;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  std::uint64_t volume = 0;
  std::uint64_t identity = 0;
  friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// Which folder a name stands for, however it was reached (through links
// too): its volume and its identity there, in the system's own units.
struct TFolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t identity = 0;
  friend bool operator==(const TFolderIdentity&, const TFolderIdentity&) = default;
};

// One entry of a folder: a regular file or a subfolder (a link counts as
// what it leads to).
struct TFolderEntry {
  std::string name;
  bool folder = false;
  // Hidden the system's way: a name that starts with "." natively, the
  // hidden attribute on Windows.
  bool hidden = false;
};

// What a folder holds, read at once, and which folder it is.
struct TFolderListing {
  // Nothing when the system cannot say (a walk through links then cannot
  // tell a folder it has seen).
  std::optional<TFolderIdentity> identity;
  // In the order the system lists them; neither "." nor "..", nor pipes,
  // devices or links that lead nowhere.
  std::vector<TFolderEntry> entries;
};

// ReadFileUpTo and Stamp may be called from any thread (pictures are read
// and decoded ahead on a worker); everything else from the main thread.
class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  // A regular file is there (not a folder, pipe or device).
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Names (not paths) of the regular files in a folder that match a mask
  // such as "*.jpg" (case-insensitive), in the order the system lists them.
  virtual std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) = 0;
  // The whole file, or nothing when it cannot be read or is no regular file.
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // Creates a new file (never through an existing one) that only the
  // user may read where the system has such a notion; false on failure.
  virtual bool CreateNewFile(const std::string& path, const std::string& data) = 0;
  // Writes the data to a temporary file in the same folder, flushes it and
  // renames it over path, so the old file is either wholly replaced or left
  // intact; a link is written through (the file it names is replaced). The
  // new file keeps the old one's owner, attributes and permissions; a
  // read-only file, or one the user may not write, is left as it is
  // (false), as the profile functions leave it, and so is anything there
  // that is no regular file. A file the user may write but not replace
  // (another's file, in a folder the user may not write) is written where
  // it is. False whenever the data did not reach the disk.
  virtual bool ReplaceFile(const std::string& path, const std::string& data) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;

  // The files and subfolders of a folder in one reading; nothing when it
  // is no folder or cannot be read. Ports override this; by itself it
  // knows only the files ListFiles gives, and no subfolder.
  virtual std::optional<TFolderListing> ListFolder(const std::string& folder) {
    if (!DirectoryExists(folder)) return std::nullopt;
    TFolderListing listing;
    for (std::string& name : ListFiles(folder, "*")) listing.entries.push_back({std::move(name)});
    return listing;
  }

  // The whole file when it is at most maxBytes long; nothing when it is
  // longer or cannot be read. Ports override this to look at the size first,
  // so an absurdly large file is never pulled into memory.
  virtual std::optional<std::string> ReadFileUpTo(const std::string& path, std::uint64_t maxBytes) {
    auto data = ReadFile(path);
    if (data && data->size() > maxBytes) return std::nullopt;
    return data;
  }
  // The first bytes of a file, all of it when it is shorter; nothing when
  // it cannot be read or is no regular file. Ports override this so a large
  // file is not read whole for its header.
  virtual std::optional<std::string> ReadFileStart(const std::string& path, std::uint64_t bytes) {
    auto data = ReadFile(path);
    if (data && data->size() > bytes) data->resize(static_cast<std::size_t>(bytes));
    return data;
  }
  // The day of the local calendar on which the file was last written;
  // nothing when it is not there or the system cannot say.
  virtual std::optional<TDate> ModifiedDate(const std::string& path) { return std::nullopt; }
  // The stamp of a file; nothing when it is not there or the system cannot
  // say (a file without a stamp counts as changed whenever it is asked about).
  virtual std::optional<TFileStamp> Stamp(const std::string& path) { return std::nullopt; }
  // The shell's display name of a file (for a short 8.3 name, its long
  // name, possibly without extension); nothing when the shell cannot say.
  virtual std::optional<std::string> DisplayName(const std::string& path) { return std::nullopt; }
  // The name by which the system's own programs and libraries know the
  // file (a native port turns a Windows path into its own); empty when it
  // names nothing there.
  virtual std::string SystemPath(const std::string& path) { return path; }
  // The character that ends a folder name: a backslash on Windows (where
  // ":" also ends a drive), a slash in native builds.
  virtual char PathDelimiter() const { return '\\'; }
};

}  // namespace imagesaver
