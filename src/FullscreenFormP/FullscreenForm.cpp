/*
 * Drives one runner for each slideshow surface and decides which input ends them. FormShow creates
 * the runners on the first showing; after that, steering keys reach all of them, while pause and
 * info state are read from the primary one. Messages come in through ApplicationEvents1Message,
 * which ignores them, steers or calls TryClose. TryClose only asks the window to close; FormClose
 * does the teardown, once, and the destructor runs it if nothing else has.
 */
#include "FullscreenFormP/FullscreenForm.h"

#include "graphics/Random.h"

namespace imagesaver {

TFullscreenForm::TFullscreenForm(TFullscreenHost host) : FHost(std::move(host)) {
  MouseTimer = FHost.Slideshows.front()->timers.CreateTimer();
  MouseTimer->SetInterval(kMouseTimerInterval);
  MouseTimer->SetOnTimer([this] { MouseTimerTimer(); });
  MouseTimer->SetEnabled(true);
  FormCreate();
}

TFullscreenForm::~TFullscreenForm() {
  MouseTimer->SetEnabled(false);
  // A window destroyed without closing still gives the system back its state.
  if (!FRunners.empty() && !FClosed) FormClose();
  FRunners.clear();
}

void TFullscreenForm::FormCreate() {
  Randomize(FHost.System.ClockSeed());
  MouseMoveAllowance = kMouseMoveAllowance;
}

void TFullscreenForm::FormShow() {
  FHost.Window.HideTaskbarWindow();
  FHost.Saver.SetSaverRunning(false, !Settings().ShowCursor);
  if (!FRunners.empty()) {
    for (auto& runner : FRunners)
      if (runner->FDisplay) runner->FDisplay->Execute();
  } else {
    for (TSlideshowWindow* slideshow : FHost.Slideshows)
      FRunners.push_back(std::make_unique<TRunDaskelscreen>(*slideshow, false));
  }
  if (FHost.Music) {
    const TSaverSetting& s = Settings();
    FHost.Music->StartMusic(s.PlayMusic, s.RandomMusic, s.LoopMusic, s.MusicList);
  }
  for (auto& runner : FRunners) {
    if (!runner->FDisplay) continue;
    runner->FDisplay->Control().Invalidate();
    runner->FDisplay->Control().Update();
  }
}

// Refills the allowance every 2000 ms, so slow, scattered moves do not add up to a close.
void TFullscreenForm::MouseTimerTimer() { MouseMoveAllowance = kMouseMoveAllowance; }

void TFullscreenForm::ApplicationEvents1Message(const TAppMessage& Msg, bool& Handled) {
  if (!FHost.Window.Visible()) return;
  const TSaverSetting& s = Settings();
  // With the cursor shown, or only Escape counting, the mouse never ends the saver.
  const bool mouseIgnored = s.ShowCursor || s.OnlyEscKeyExit;
  switch (Msg.kind) {
    case TAppMessage::MouseMove:
      if (mouseIgnored || !s.MouseMove) return;
      // With an allowance of 6, the first six moves only count down to 0 and the seventh, if no
      // refill comes between, calls TryClose.
      if (MouseMoveAllowance > 0)
        --MouseMoveAllowance;
      else
        TryClose();
      return;
    case TAppMessage::LButtonDown:
    case TAppMessage::RButtonDown:
      if (mouseIgnored || !s.MousePress) return;
      TryClose();
      // The click is consumed even when the password check refuses the close.
      Handled = true;
      return;
    case TAppMessage::KeyDown:
    case TAppMessage::SysKeyDown:
      if (s.OnlyEscKeyExit) {
        if (Msg.key == kVirtualKeyEscape)
          TryClose();
        else if (s.Interactive && Msg.kind == TAppMessage::KeyDown)
          SteeringKey(Msg.key);
      } else if (s.ShowCursor || s.KeyboardPress) {
        TryClose();
      }
      return;
    case TAppMessage::SysCommand:
      if (Msg.key == kSysCommandScreenSave) Handled = true;
      return;
    default:
      return;
  }
}

bool TFullscreenForm::TryClose() {
  const bool mayClose =
      !FHost.VerifySaverPassword || FHost.VerifySaverPassword(FHost.Window.Handle(), true);
  if (mayClose) FHost.Window.Close();
  // Refilled after a refusal too, so the next mouse move does not ask for the password again at
  // once.
  MouseMoveAllowance = kMouseMoveAllowance;
  return mayClose;
}

void TFullscreenForm::SteeringKey(std::uint32_t key) {
  TRunDaskelscreen* primary = Runner();
  if (!primary) return;
  switch (key) {
    case kVirtualKeyRight:
    case kVirtualKeyDown:
    case kVirtualKeyPageDown:
      for (auto& runner : FRunners) runner->ShowNext();
      return;
    case kVirtualKeyLeft:
    case kVirtualKeyUp:
    case kVirtualKeyPageUp:
      for (auto& runner : FRunners) runner->ShowPrevious();
      return;
    case kVirtualKeySpace: {
      // The new state comes from the primary alone and goes to all, so shows that differ fall back
      // in step: primary running and second paused ends with both paused.
      const bool paused = !primary->Paused();
      for (auto& runner : FRunners) runner->SetPaused(paused);
      return;
    }
    case 'I': {
      const bool shown = !primary->InfoShown();
      for (auto& runner : FRunners) runner->SetInfoShown(shown);
      return;
    }
    case 'E': {
      // Taken before closing: the show stops with the window. The folder
      // opens only once the password (where one is in force) let us close.
      const std::string file = primary->ShownFile();
      if (TryClose() && !file.empty() && FHost.ShowInFolder) FHost.ShowInFolder(file);
      return;
    }
    default:
      return;
  }
}

void TFullscreenForm::FormClose() {
  if (FClosed) return;
  // Set before the teardown, so a second call, such as the destructor's, returns at once.
  FClosed = true;
  if (FHost.Music) {
    FHost.Music->ClearMusicList();
    FHost.Music->StopMusic();
  }
  for (auto& runner : FRunners) {
    if (runner->FDisplay) runner->FDisplay->Stop();
    // Halt turns off the runner's timers and drops the picture being prepared, so no further tick
    // starts a transition.
    runner->Halt();
  }
  FHost.Saver.SetSaverRunning(true, true);
}

}  // namespace imagesaver
