// Runs the saver's start sequence on the real Windows host for the program
// file named on the command line and prints the media lists and a few
// options, one Name=value a line, bytes as the ANSI functions give them.
#include <cstdio>

#include "QelScreensaverClass/Screensaver.h"
#include "platform/win32/Win32Host.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace imagesaver;
  win32::Win32FileSystem fs;
  win32::Win32Registry registry;
  win32::Win32Collation collation;
  win32::Win32SaverSystem system;
  TScreensaver saver({fs, registry, collation, system}, argv[1], {});
  saver.PrepareSaver();
  for (const auto& p : saver.Settings.PictureList) std::printf("Picture=%s\n", p.c_str());
  for (const auto& m : saver.Settings.MusicList) std::printf("Music=%s\n", m.c_str());
  std::printf("ScrName=%s\n", saver.Settings.ScrName.c_str());
  std::printf("SettingsFileName=%s\n", saver.SettingsFileName.c_str());
  saver.Settings.ImageInterval = 9;
  std::printf("Saved=%d\n", saver.SaveSettings() ? 1 : 0);
  return 0;
}
