#pragma once
// The setup program's script: the project's template (SaverSetup.nsi) with
// the saver's own lines put in, for NSIS's makensis.
#include <cstdint>
#include <string>
#include <vector>

namespace imagesaver::maker {

// Stands in the installed settings file where the install folder goes: the
// setup program writes the file with the folder chosen.
inline constexpr char kInstallFolderMark = '\x01';

struct TInstallerInput {
  std::string name;
  std::string author;
  std::string website;
  // The saver's subfolders, each after its parent ("Beach\").
  std::vector<std::string> folders;
  // The media files in the saver's folder ("a.jpg", "Beach\b.jpg").
  std::vector<std::string> files;
  bool music = false;
  // The settings file as installed, kInstallFolderMark before each path
  // that lies in the install folder.
  std::string settingsText;
  std::uint64_t bytes = 0;
  // The longest install folder (with its backslash, each "=" counted as
  // "**") the saver's names allow.
  std::size_t maxFolderLength = 0;
  std::string setupFile;
  std::string iconFile;
};

std::string InstallerScript(const TInstallerInput& input);

// The template's text.
const char* SetupTemplate();
// The icon the setup program shows.
std::string SetupIcon();

}  // namespace imagesaver::maker
