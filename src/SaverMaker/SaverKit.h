#pragma once
// imagesaver-make's work: from the author's request to a saver's folder and
// its setup program. Every file given is checked before anything is
// written; the folder is built beside its place and put there only when it
// is whole and the saver, reading it as it reads itself at start, finds all
// it should.
#include <string>
#include <vector>

#include "SaverMaker/MakeRequest.h"
#include "SaverMaker/MakerHost.h"

namespace imagesaver::maker {

struct TKitPlaces {
  // Where the saver program is looked for when --scr names none, in order.
  std::vector<std::string> saverPrograms;
};

struct TMakeResult {
  bool made = false;
  // The saver's folder.
  std::string folder;
  // What was made, and what the author should know.
  std::vector<std::string> report;
  // Why nothing was made.
  std::vector<std::string> errors;
};

TMakeResult MakeSaver(const TMakeRequest& request, IMakerHost& host, const TKitPlaces& places);

}  // namespace imagesaver::maker
