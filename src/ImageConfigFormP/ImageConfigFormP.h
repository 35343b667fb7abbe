#pragma once
// The settings dialog: shows the saver's title and author, lets the user
// change the options a user may change, shows the read-me, and on OK copies
// the controls into the settings and saves them. Closing it, by OK or
// Cancel, ends the program.
#include <functional>
#include <string>

#include "ImageConfigFormP/ConfigFormView.h"
#include "QelScreensaverClass/SaverSettings.h"
#include "host/FileSystem.h"
#include "host/Shell.h"

namespace imagesaver {

// Our own address, behind "- Powered by".
inline constexpr const char* MakerWebsite = "https://imagesaver.example/";
inline constexpr const char* ReadmeFileName = "readme.txt";
inline constexpr const char* kSaveFailedText =
    "The settings could not be saved. The settings file may be read-only, or its folder may not be writable.";

class TDistributeConfigForm {
 public:
  // The view is set to the form's design-time state here. saveSettings
  // writes the settings record to the settings file and says whether it
  // could; builderDirectory ends in a backslash (or is empty) and holds the
  // read-me.
  TDistributeConfigForm(IConfigFormView& view, TSaverSetting& settings, std::function<bool()> saveSettings,
                        std::string builderDirectory, IFileSystem& files, IShell& shell);

  void FormShow();
  void _BtnOKClick();
  void Button1Click();
  // The exit-condition interlock; every box of "Exit Conditions" runs it.
  void ShowCursorCheckClick();
  void _TextWebsiteClick(TConfigControl sender);
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(int x, int y);

 private:
  IConfigFormView& view_;
  TSaverSetting& settings_;
  std::function<bool()> saveSettings_;
  std::string builderDirectory_;
  IFileSystem& files_;
  IShell& shell_;

  bool Dragging = false;
  int DragStartX = 0;
  int DragStartY = 0;
};

}  // namespace imagesaver
