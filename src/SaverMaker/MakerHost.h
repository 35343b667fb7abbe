#pragma once
// What the author's kit needs of the system beyond reading files: the
// order of names, folders made, files written and renamed, and the
// installer compiler run. Each port of the kit implements it.
#include <optional>
#include <string>
#include <vector>

#include "host/Collation.h"
#include "host/FileSystem.h"

namespace imagesaver::maker {

struct TProgramRun {
  int exitCode = 0;
  std::string output;  // what it wrote, both streams
};

class IMakerHost {
 public:
  virtual ~IMakerHost() = default;
  virtual IFileSystem& Files() = 0;
  virtual ICollation& Collation() = 0;
  // The names of a folder's subfolders; a link to a folder is left out.
  virtual std::vector<std::string> ListFolders(const std::string& folder) = 0;
  // Whether anything at all (file, folder, link) has that name.
  virtual bool Exists(const std::string& path) = 0;
  // The path from the top of its drive, a relative one taken from the
  // current folder; no delimiter at its end unless it is the top itself.
  virtual std::string FullPath(const std::string& path) = 0;
  // Makes one folder; false when the name is taken or it cannot be made.
  virtual bool MakeFolder(const std::string& path) = 0;
  // A new file that others may read as they may read the user's other
  // files; never written through anything that is there already.
  virtual bool WriteNewFile(const std::string& path, const std::string& data) = 0;
  // Renames a file or folder to a name that is free; false otherwise.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Removes a folder and all it holds; a link in it is removed, never followed.
  virtual bool RemoveTree(const std::string& path) = 0;
  // A program of that name in the system's search path.
  virtual std::optional<std::string> FindProgram(const std::string& name) = 0;
  // Runs a program and waits for it; nothing when it could not be started.
  virtual std::optional<TProgramRun> RunProgram(const std::string& program,
                                                const std::vector<std::string>& arguments) = 0;
  // How the installer compiler is to read a script in the system's narrow
  // encoding (its -INPUTCHARSET): "UTF8" natively, "ACP" on Windows.
  virtual std::string ScriptCharset() const = 0;
};

}  // namespace imagesaver::maker
