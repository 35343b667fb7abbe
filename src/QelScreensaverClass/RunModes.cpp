#include "graphics/Random.h"
#include "QelScreensaverClass/IniFile.h"
#include "QelScreensaverClass/Screensaver.h"

namespace imagesaver {

void TScreensaver::ParseCommandLine() {
  RunMode = rmDefault;
  if (arguments_.empty()) return;
  const std::string& first = arguments_[0];
  // A lone character ("/" or "s") carries no switch after the one that is
  // dropped: it opens the settings, as no argument does.
  if (first.size() < 2) return;
  char sw = first[1];
  if (sw >= 'a' && sw <= 'z') sw = static_cast<char>(sw - 'a' + 'A');
  switch (sw) {
    case 'A':
      if (arguments_.size() >= 2) {
        RunMode = rmChangePassword;
        ParseParentWindow();
      }
      break;
    case 'C':
      RunMode = rmConfigure;
      break;
    case 'P':
      if (arguments_.size() >= 2) {
        RunMode = rmPreview;
        ParseParentWindow();
      }
      break;
    default:
      RunMode = rmFullScreen;
      PreviousForegroundWindow = host_.System.GetForegroundWindow();
      break;
  }
}

void TScreensaver::ParseParentWindow() {
  ParentWindow = 0;
  if (arguments_.size() < 2) return;
  if (auto value = StrToIntText(arguments_[1])) ParentWindow = static_cast<TWindowHandle>(*value);
}

void TScreensaver::PrepareSaver() {
  Randomize(host_.System.ClockSeed());
  ResolvePaths();
  LoadMediaList("Pictures", Settings.PictureList);
  LoadMediaList("Music", Settings.MusicList);
  LoadMediaList("Flash", Settings.FlashList);
  LoadMediaList("Video", Settings.VideoList);
  LoadMediaList("Web", Settings.WebList);
  LoadSettings();
}

void TScreensaver::SetSaverRunning(bool stop, bool changeCursor) {
  // A preview or a password dialog inside another window is never "the"
  // running saver.
  bool running = !stop && ParentWindow == 0;
  host_.System.SetScreenSaverRunning(running);
  if (changeCursor) host_.System.ShowCursor(!running);
}

}  // namespace imagesaver
