#pragma once
// One file's text held in memory, under whatever name it is asked for: the
// settings file of a made saver is written and read back through the
// saver's own INI engine before it goes to disk.
#include <optional>
#include <string>
#include <vector>

#include "host/FileSystem.h"

namespace imagesaver::maker {

class TTextFile : public IFileSystem {
 public:
  TTextFile() = default;
  explicit TTextFile(std::string text) : text_(std::move(text)) {}
  bool FileExists(const std::string&) override { return text_.has_value(); }
  bool DirectoryExists(const std::string&) override { return false; }
  std::vector<std::string> ListFiles(const std::string&, const std::string&) override { return {}; }
  std::optional<std::string> ReadFile(const std::string&) override { return text_; }
  bool CreateNewFile(const std::string&, const std::string&) override { return false; }
  bool ReplaceFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }

 private:
  std::optional<std::string> text_;
};

}  // namespace imagesaver::maker
