#pragma once
// The pictures and music of a saver to be made: where each comes from,
// where it goes in the saver's folder, and what the settings file lists.
// Every picture is checked with the saver's own decoders, every song for
// the kind of file its name says; folders given become folder entries,
// which the saver expands into the same pictures.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SaverMaker/MakeRequest.h"
#include "SaverMaker/MakerHost.h"
#include "SaverMaker/SaverNames.h"

namespace imagesaver::maker {

// A file the made saver holds.
struct TPlacedFile {
  std::string source;  // where it comes from, a full path of this system
  std::string folder;  // its folder in the saver: "" or "Beach\" (backslashes, as the settings file has them)
  std::string name;    // its name there
  bool stored = false; // kept in the saver's encrypted form
  std::string Entry() const { return folder + name; }
};

struct TMediaPlan {
  // Every picture, in the order the settings file lists it.
  std::vector<TPlacedFile> pictures;
  // The keys of section "Pictures": files and folders (ending in "\").
  std::vector<std::string> pictureEntries;
  // Every song, each an entry of section "Music".
  std::vector<TPlacedFile> music;
  std::optional<TPlacedFile> splash;
  std::optional<TPlacedFile> background;
  // The saver's subfolders, each after its parent ("Beach\", "Beach\Day 1\").
  std::vector<std::string> folders;
  // Picture name in the saver, caption.
  std::vector<std::pair<std::string, std::string>> captions;
  // What was left out, for the author to know.
  std::vector<std::string> notes;
  // Why the saver cannot be made: each names a file and the reason.
  std::vector<std::string> errors;
};

// What is wrong with a picture file, as the saver's decoders say; nothing
// when the saver can show it.
std::optional<std::string> PictureProblem(IFileSystem& files, const std::string& path);
// What is wrong with a music file: no kind of music the saver plays, or
// not what its name says.
std::optional<std::string> MusicProblem(IFileSystem& files, const std::string& path);

// Plans the media of request; names already taken in the saver's folder
// are in names. Reads every file given (and every picture twice over: to
// check it, and later to copy it).
TMediaPlan PlanMedia(const TMakeRequest& request, IMakerHost& host, TSaverNames& names, bool encrypt);

// The folder and name parts of a path of this system.
std::string JoinPath(const std::string& folder, const std::string& name, char delimiter);
std::string LastName(const std::string& path, char delimiter);
std::string ParentOf(const std::string& path, char delimiter);

}  // namespace imagesaver::maker
