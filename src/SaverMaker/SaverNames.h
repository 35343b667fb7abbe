#pragma once
// The names of the files and folders in a made saver. Each is safe as a
// Windows file name and as a key of the settings file (no "=", no "*", no
// "[" or ";" to start it, nothing the profile functions trim), and no two
// files of the saver share a name, whatever their letter case or folder: a
// picture's caption is looked up by its name alone. The names are chosen the
// same way on every system, so the same input makes the same settings file.
#include <map>
#include <optional>
#include <set>
#include <string>

namespace imagesaver::maker {

// name made safe; an empty name becomes "_".
std::string SafeName(const std::string& name);
// The name with ASCII letters in lower case: names that Windows takes for one.
std::string FoldedName(const std::string& name);

// What is wrong with a saver's name, if anything: it names NAME.scr and
// NAME.002, and the saver must find the one from the other.
std::optional<std::string> CheckSaverName(const std::string& name);

class TSaverNames {
 public:
  // Names nothing else may take, in the saver's own folder.
  void Reserve(const std::string& name);
  // A name for a file in folder ("" or "Beach\"), close to wanted.
  std::string File(const std::string& folder, const std::string& wanted);
  // A name for a subfolder of folder, close to wanted (without delimiter).
  std::string Folder(const std::string& parent, const std::string& wanted);

 private:
  bool Taken(const std::string& folder, const std::string& name, bool file) const;
  std::string Free(const std::string& folder, const std::string& safe, bool file) const;
  std::set<std::string> files_;  // folded, across the saver
  std::map<std::string, std::set<std::string>> inFolder_;  // folded folder -> folded names there
};

}  // namespace imagesaver::maker
