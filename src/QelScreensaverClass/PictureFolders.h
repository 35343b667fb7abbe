#pragma once
// Where a user keeps pictures, for a show that names none: the folder
// xscreensaver's own settings name for images ("imageDirectory:" in
// ~/.xscreensaver), else the desktop's pictures folder (XDG_PICTURES_DIR in
// user-dirs.dirs of the configuration folder), else ~/Pictures. A setting
// that names no folder there is passed over.
#include <string>

#include "host/FileSystem.h"

namespace imagesaver {

struct TUserFolders {
  std::string home;
  // The desktop's configuration folder; empty: .config in the home folder.
  std::string configHome;
};

std::string DefaultPictureFolder(IFileSystem& files, const TUserFolders& user);

// "~" alone or before a delimiter stands for the home folder.
std::string ExpandHome(const std::string& path, const std::string& home, char delimiter);

// The value of "imageDirectory:" in the text of an xscreensaver settings
// file; empty when it has none.
std::string XScreensaverImageDirectory(const std::string& text);
// The pictures folder a user-dirs.dirs text names ("$HOME/..." or an
// absolute path); empty when it names none, or the home folder itself
// (which the desktop writes for a folder it does not use).
std::string XdgPicturesDirectory(const std::string& text, const std::string& home);

}  // namespace imagesaver
