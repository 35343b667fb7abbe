#pragma once
// The author's kit on a native system: the real file system, the locale's
// order of names, folders and files made with the user's usual
// permissions, and programs run through posix_spawn.
#include "SaverMaker/MakerHost.h"
#include "platform/posix/LinuxFileSystem.h"
#include "platform/posix/NativeCollation.h"

namespace imagesaver::posix {

class PosixMakerHost : public maker::IMakerHost {
 public:
  IFileSystem& Files() override { return files_; }
  ICollation& Collation() override { return collation_; }
  std::vector<std::string> ListFolders(const std::string& folder) override;
  bool Exists(const std::string& path) override;
  std::string FullPath(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  bool WriteNewFile(const std::string& path, const std::string& data) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool RemoveTree(const std::string& path) override;
  std::optional<std::string> FindProgram(const std::string& name) override;
  std::optional<maker::TProgramRun> RunProgram(const std::string& program,
                                               const std::vector<std::string>& arguments) override;
  std::string ScriptCharset() const override { return "UTF8"; }

 private:
  LinuxFileSystem files_;
  NativeCollation collation_;
};

}  // namespace imagesaver::posix
