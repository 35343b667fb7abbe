#pragma once
// The program's start-up, shared by every port: one instance at a time, the
// run mode from the command line, the start sequence, then what the run
// mode asks for: the settings dialog, the full-screen saver, the preview
// (each a main window of the port with its form on it, until it closes) or
// the system's password-change dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FullscreenFormP/FormMusic.h"
#include "FullscreenFormP/FullscreenForm.h"
#include "FullscreenFormP/RunDaskelscreen.h"
#include "ImageConfigFormP/ImageConfigFormP.h"
#include "PreviewFormP/PreviewForm.h"
#include "QelScreensaverClass/Screensaver.h"
#include "SaverMain/ShowRequest.h"
#include "host/HostServices.h"

namespace imagesaver {

// The services the start sequence needs, from the bundle.
TSaverHost SaverHostOf(THostServices& host);

// The main window of one run and the form on it, made by the port's shells
// and wired here: the full-screen window's input, close request and closing
// go to its form; a saver window gets its slideshow, music and password check.
class TSaverRun {
 public:
  TSaverRun(TScreensaver& saver, THostServices& host);
  // The window goes (with its form, slideshow and music) in the order a
  // closing window takes them down.
  ~TSaverRun();
  TSaverRun(const TSaverRun&) = delete;
  TSaverRun& operator=(const TSaverRun&) = delete;

  // Creates the window of the run mode and its form (the form's FormCreate
  // runs). False when the mode has no window or the port could not make it.
  bool CreateMainWindow();
  // Puts the window on screen and runs the form's FormShow.
  void Show();
  // The port's message loop, until the window has closed.
  void Run();

  TFullscreenForm* FullscreenForm() const { return fullscreen_.get(); }
  TPreviewForm* PreviewForm() const { return preview_.get(); }
  TDistributeConfigForm* ConfigForm() const { return config_.get(); }
  // The slideshow running on a saver window (on the primary monitor); null
  // for the settings dialog.
  TRunDaskelscreen* Runner() const;
  ISaverWindow* SaverWindow() const { return window_.get(); }

 private:
  class FullscreenEvents;
  TSlideshowWindow& CreateSlideshow(IControl& surface, int show, int shows);

  TScreensaver& saver_;
  THostServices& host_;
  std::unique_ptr<ISaverWindow> window_;
  std::unique_ptr<ISettingsWindow> settingsWindow_;
  // One for each show the window runs.
  std::vector<std::unique_ptr<TSlideshowWindow>> slideshows_;
  std::shared_ptr<const ColourTarget> colourTarget_;
  std::unique_ptr<IFormMusic> music_;
  std::unique_ptr<TFullscreenForm> fullscreen_;
  std::unique_ptr<FullscreenEvents> fullscreenEvents_;
  std::unique_ptr<TPreviewForm> preview_;
  std::unique_ptr<TDistributeConfigForm> config_;
};

// Runs the mode of a saver whose command line is parsed and whose start
// sequence has run. shown, when given, sees the run once its window is on
// screen, before the message loop (tools that trace a run hook in there).
// Returns the exit code: 0.
int RunSaver(TScreensaver& saver, THostServices& host, const std::function<void(TSaverRun&)>& shown = {});

// The whole program. arguments: the command line after the program's name.
int SaverMain(THostServices& host, const std::string& programFileName, const std::vector<std::string>& arguments);
// The whole program of a native port: the run mode from the saver switches
// the port chose, the show from the rest of its command line (a settings
// file named there is the saver's program file).
int SaverMain(THostServices& host, const std::vector<std::string>& switches, const TShowRequest& request,
              const TUserFolders& user);

}  // namespace imagesaver
