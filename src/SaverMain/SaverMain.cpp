/*
 * Takes one process from its host services to an exit code. A SaverMain parses the command line
 * and prepares the TScreensaver, then RunSaver acts on its run mode through a TSaverRun, which
 * owns the window, the form on it, the slideshows and the music. CreateMainWindow decides which of
 * those members get filled, and Show, Run and Runner go by what they find filled. Forms and
 * slideshows hold plain pointers and references to one another's objects, so the destructor takes
 * them down in a fixed order.
 */
#include "SaverMain/SaverMain.h"

#include "QelScreensaverClass/SaverPassword.h"

namespace imagesaver {

// The result may hold references into host, so host has to outlive the TScreensaver built from it.
TSaverHost SaverHostOf(THostServices& host) { return TSaverHost{host.Files, host.Registry, host.Collation, host.System}; }

// Passes the window's input, close requests and closing on to the form. It does not own the form,
// so the window must let go of it before the form is destroyed.
class TSaverRun::FullscreenEvents : public IFormEvents {
 public:
  explicit FullscreenEvents(TFullscreenForm& form) : form_(form) {}
  bool ApplicationMessage(const TAppMessage& message) override {
    bool handled = false;
    form_.ApplicationEvents1Message(message, handled);
    return handled;
  }
  // Closed from outside: still only by the input rules' way, with the password.
  void CloseQuery() override {
    // Once closing has begun, a further close request is dropped, so TryClose does not run again
    // on a window that is already going.
    if (!closing_) form_.TryClose();
  }
  void Closing() override {
    // Set before FormClose, so a close request that comes while FormClose runs is ignored too.
    closing_ = true;
    form_.FormClose();
  }

 private:
  TFullscreenForm& form_;
  bool closing_ = false;
};

TSaverRun::TSaverRun(TScreensaver& saver, THostServices& host) : saver_(saver), host_(host) {}

TSaverRun::~TSaverRun() {
  // The window lives longer than the events object here, so its pointer is cleared first.
  if (window_) window_->SetEvents(nullptr);
  // Closing ran FormClose; a window that goes otherwise still restores the system.
  fullscreen_.reset();
  fullscreenEvents_.reset();
  preview_.reset();
  // Only the displays go here. The slideshow records stay until the vector itself is destroyed,
  // after this body.
  for (auto& slideshow : slideshows_) slideshow->display.reset();
  music_.reset();
  // The form was built on the settings window's view, so it goes before that window.
  config_.reset();
  settingsWindow_.reset();
  window_.reset();
}

// Each slideshow has its own heap allocation, so the returned reference stays good when a later
// call makes the vector grow. show counts from 0: two monitors give 0 of 2 and 1 of 2.
TSlideshowWindow& TSaverRun::CreateSlideshow(IControl& surface, int show, int shows) {
  slideshows_.push_back(std::make_unique<TSlideshowWindow>(TSlideshowWindow{
      surface, host_.Clock, host_.Threads, host_.Timers, host_.Files, host_.TempFolder, host_.Text,
      saver_.Settings, saver_.SettingsFile.get(),
      [&saver = saver_](std::string& entry) { return saver.ResolveMediaEntry(entry); }, nullptr,
      host_.DecodeAhead, host_.Dates, show, shows}));
  slideshows_.back()->emptyMessage = saver_.EmptyShowMessage;
  // One profile for every show: read once, when the first show starts.
  if (!colourTarget_) {
    auto target = std::make_shared<ColourTarget>();
    // With no profile reader, or with ColourManage off, the target is still created and stored, so
    // the next show does not come through here again.
    if (host_.DisplayProfile && saver_.Settings.ColourManage) target->displayProfile = host_.DisplayProfile->Read();
    colourTarget_ = std::move(target);
  }
  slideshows_.back()->colourTarget = colourTarget_;
  return *slideshows_.back();
}

bool TSaverRun::CreateMainWindow() {
  switch (saver_.RunMode) {
    case rmFullScreen: {
      window_ = host_.Windows.CreateFullscreenWindow();
      if (!window_) return false;
      // Every monitor gets a show of its own, or the primary one alone does
      // and the others stay black.
      std::vector<IControl*> surfaces{&window_->Surface()};
      if (saver_.Settings.AllMonitors) {
        std::vector<IControl*> all = window_->MonitorSurfaces();
        // An empty monitor list leaves the window's own surface in place, so there is at least one
        // show.
        if (!all.empty()) surfaces = std::move(all);
      }
      std::vector<TSlideshowWindow*> shows;
      for (IControl* surface : surfaces)
        shows.push_back(&CreateSlideshow(*surface, static_cast<int>(shows.size()), static_cast<int>(surfaces.size())));
      IFileSystem& files = host_.Files;
      // When the port plays no music, music_ stays null and the form gets a null pointer.
      if (host_.PlaysMusic)
        music_ = NewPlaylistMusic(TFormMusicHost{
          host_.Clock, host_.Timers, host_.Libraries, host_.MediaPlayers,
          [&files](const std::string& f) { return files.FileExists(f); },
          host_.MpegLibraryBesideProgram ? saver_.ProgramDirectory : std::string(), saver_.Settings.MediaPlayerMp3,
          [&files](const std::string& f) { return files.SystemPath(f); }});
      // This and parentWindow are copied into the callback, which is called long after these
      // locals are gone.
      const TPasswordHost password{host_.Password, host_.Libraries, host_.System};
      const TWindowHandle parentWindow = saver_.ParentWindow;
      fullscreen_ = std::make_unique<TFullscreenForm>(TFullscreenHost{
          *window_, std::move(shows), saver_, host_.System, music_.get(),
          [password, parentWindow](TWindowHandle w, bool showCursor) {
            return VerifySaverPassword(password, parentWindow, w, showCursor);
          },
          [&shell = host_.Shell](const std::string& file) { shell.ShowInFolder(file); }});
      fullscreenEvents_ = std::make_unique<FullscreenEvents>(*fullscreen_);
      // Connected last, so that no event arrives before the form exists.
      window_->SetEvents(fullscreenEvents_.get());
      return true;
    }
    case rmPreview: {
      auto preview = host_.Windows.CreatePreviewWindow(saver_.ParentWindow);
      if (!preview) return false;
      preview_ = std::make_unique<TPreviewForm>(*preview, CreateSlideshow(preview->Surface(), 0, 1), saver_.ParentWindow);
      // Moving hands over ownership only. The window object stays where it is, so the form's
      // reference to it holds.
      window_ = std::move(preview);
      return true;
    }
    // RunSaver deals with this mode before it makes a TSaverRun.
    case rmChangePassword:
      return false;
    case rmDefault:
    case rmConfigure:
    default: {
      settingsWindow_ = host_.Windows.CreateSettingsWindow();
      if (!settingsWindow_) return false;
      config_ = std::make_unique<TDistributeConfigForm>(
          settingsWindow_->View(), saver_.Settings, [&saver = saver_] { return saver.SaveSettings(); }, saver_.BuilderDirectory,
          host_.Files, host_.Shell);
      settingsWindow_->AttachForm(config_.get());
      return true;
    }
  }
}

void TSaverRun::Show() {
  // The settings window is not shown here: ShowAndRun does that in Run.
  if (config_) {
    config_->FormShow();
    return;
  }
  if (!window_) return;
  window_->Show();
  if (fullscreen_) fullscreen_->FormShow();
  if (preview_) preview_->FormShow();
}

void TSaverRun::Run() {
  if (settingsWindow_) settingsWindow_->ShowAndRun();
  if (window_) window_->RunMessageLoop();
}

TRunDaskelscreen* TSaverRun::Runner() const {
  if (fullscreen_) return fullscreen_->Runner();
  if (preview_) return preview_->Runner();
  return nullptr;
}

int RunSaver(TScreensaver& saver, THostServices& host, const std::function<void(TSaverRun&)>& shown) {
  if (saver.RunMode == rmChangePassword) {
    if (saver.ParentWindow != 0)
      ChangeSaverPassword(TPasswordHost{host.Password, host.Libraries, host.System}, saver.ParentWindow);
    return 0;
  }
  {
    // The inner block destroys the run, and with it the saver's window, before the previous window
    // is brought to the front below.
    TSaverRun run(saver, host);
    if (run.CreateMainWindow()) {
      run.Show();
      if (shown) shown(run);
      run.Run();
    }
  }
  // The window the user was working in comes back to the front.
  if (saver.RunMode == rmFullScreen && saver.PreviousForegroundWindow != 0)
    host.System.SetForegroundWindow(saver.PreviousForegroundWindow);
  return 0;
}

int SaverMain(THostServices& host, const std::string& programFileName, const std::vector<std::string>& arguments) {
  // Checked before anything is set up, so a second instance leaves with 0 at once. A host without
  // this callback skips the check.
  if (host.FirstInstance && !host.FirstInstance()) return 0;
  TScreensaver saver(SaverHostOf(host), programFileName, arguments);
  saver.ParseCommandLine();
  saver.PrepareSaver();
  return RunSaver(saver, host);
}

int SaverMain(THostServices& host, const std::vector<std::string>& switches, const TShowRequest& request,
              const TUserFolders& user) {
  if (host.FirstInstance && !host.FirstInstance()) return 0;
  TScreensaver saver(SaverHostOf(host), request.settingsFile, switches);
  saver.ParseCommandLine();
  // Stands where the other SaverMain calls PrepareSaver, and calls it only when a settings file
  // was named.
  PrepareShow(saver, request, user);
  return RunSaver(saver, host);
}

}  // namespace imagesaver
