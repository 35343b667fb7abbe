#include "QelScreensaverClass/PictureTree.h"
#include "QelScreensaverClass/Screensaver.h"
#include "graphics/Random.h"

namespace imagesaver {

void TScreensaver::PrepareFolderShow(const std::vector<std::string>& names, const TUserFolders& user) {
  Randomize(host_.System.ClockSeed());
  // No settings file: no saver folder, no builder, every option its default.
  ProgramDirectory.clear();
  BaseName.clear();
  SettingsFileName.clear();
  BuilderDirectory.clear();
  SettingsFile.reset();
  TransitionKeys.clear();
  Settings = TSaverSetting{};

  const char delimiter = PathDelimiter();
  std::vector<std::string> looked;
  for (const std::string& name : names) looked.push_back(ExpandHome(name, user.home, delimiter));
  if (looked.empty()) looked.push_back(DefaultPictureFolder(host_.FileSystem, user));
  TFileTree tree(host_.FileSystem, host_.Collation, IsPictureName, Settings.PictureList);
  for (const std::string& name : looked) tree.Add(name);

  EmptyShowMessage.clear();
  if (!Settings.PictureList.empty()) return;
  EmptyShowMessage = "No pictures found in ";
  for (std::size_t i = 0; i < looked.size(); ++i) EmptyShowMessage += (i ? ", " : "") + looked[i];
}

void TScreensaver::SetMusicFiles(const std::vector<std::string>& names, const TUserFolders& user) {
  Settings.MusicList.clear();
  TFileTree tree(host_.FileSystem, host_.Collation, IsMusicName, Settings.MusicList);
  for (const std::string& name : names) tree.Add(ExpandHome(name, user.home, PathDelimiter()));
}

}  // namespace imagesaver
