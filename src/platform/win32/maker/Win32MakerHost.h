#pragma once
// The author's kit on Windows: the saver's own file functions and order of
// names, folders and files made through the ANSI functions, and programs
// run with CreateProcessA.
#include "SaverMaker/MakerHost.h"
#include "platform/win32/Win32Host.h"

namespace imagesaver::win32 {

class Win32MakerHost : public maker::IMakerHost {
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
  std::string ScriptCharset() const override { return "ACP"; }

 private:
  Win32FileSystem files_;
  Win32Collation collation_;
};

}  // namespace imagesaver::win32
