#pragma once
// What the author asks imagesaver-make for, read from its command line.
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace imagesaver::maker {

struct TCaptionGiven {
  std::string picture;  // a picture as given, or its file name
  std::string text;
};

struct TMakeRequest {
  std::string name;
  std::string out;
  // Pictures and folders of pictures, in the order given.
  std::vector<std::string> pictures;
  // Music files and folders of music.
  std::vector<std::string> music;
  std::string splash;
  std::string background;
  std::vector<TCaptionGiven> captions;
  // Files of "picture=text" lines.
  std::vector<std::string> captionFiles;
  std::string author;
  std::string website;
  std::string email;
  bool encrypt = false;
  bool installer = false;
  bool force = false;
  // The saver program to copy; empty: the one beside the kit, else the build's.
  std::string scr;
  // The installer compiler; empty: "makensis" from the search path.
  std::string makensis;
  // KEY=VALUE as given, in order.
  std::vector<std::pair<std::string, std::string>> sets;
  // Started with folders and nothing else, as when they are dropped on
  // the program's icon: the saver is named after the first and made beside it.
  bool dropped = false;
  bool help = false;
};

// The request, or what is wrong with the command line.
std::variant<TMakeRequest, std::string> ParseMakeCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string MakeUsage();

}  // namespace imagesaver::maker
