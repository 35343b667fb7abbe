#pragma once
// The native saver's command line beyond what its port reads itself: a
// saver's settings file, or the pictures and folders to show, and the flags
// for the options people change, the same with or without a settings file
// (then they override it). Every other key of a settings file's sections
// "Set" and "Caption" is reached with --set KEY=VALUE, through the saver's
// own key table, read as the settings file would be read.
#include <functional>
#include <string>
#include <vector>

#include "QelScreensaverClass/PictureFolders.h"
#include "QelScreensaverClass/Screensaver.h"

namespace imagesaver {

struct TShowRequest {
  // A saver's settings file (a name that ends in ".002"); empty: none.
  std::string settingsFile;
  // The pictures and folders named.
  std::vector<std::string> pictures;
  // Music named, files and folders, in place of the settings' music list;
  // empty: the list stays as it is.
  std::vector<std::string> music;
  // What the flags change, in the order they were given (a later one wins).
  std::vector<std::function<void(TSaverSetting&)>> changes;
  // After "--" every argument is a name.
  bool namesOnly = false;
};

enum class TArgumentUse { Taken, NotOurs, Error };

// Reads args[i] into the request when it is a flag of the show (with its
// value, which i then passes), a settings file, or a picture or folder. A
// flag given a value it cannot take is an error, and error names the flag;
// so is a settings file named beside pictures, or a second settings file.
// Flags are written "--name" or "-name", a value after them or after "=".
TArgumentUse TakeShowArgument(const std::vector<std::string>& args, std::size_t& i, TShowRequest& request,
                              std::string& error);

// The flags' changes, in order.
void ApplyShowChanges(const TShowRequest& request, TSaverSetting& settings);

// The start sequence of a run from a native command line (the run mode is
// already parsed): the settings file named, or a show of the pictures and
// folders named; then the flags' changes and the music named.
void PrepareShow(TScreensaver& saver, const TShowRequest& request, const TUserFolders& user);

// The names and flags of a show and what they do, a few lines each, for
// the program's help.
std::string ShowHelp();

// Every flag of a show as the help writes it ("--interval", "--no-random").
std::vector<std::string> ShowFlagNames();

}  // namespace imagesaver
