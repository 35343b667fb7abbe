#include "FullscreenFormP/FullscreenForm.h"

#include "graphics/Random.h"

namespace imagesaver {

TFullscreenForm::TFullscreenForm(TFullscreenHost host) : FHost(std::move(host)) {
  MouseTimer = FHost.Slideshow.timers.CreateTimer();
  MouseTimer->SetInterval(kMouseTimerInterval);
  MouseTimer->SetOnTimer([this] { MouseTimerTimer(); });
  MouseTimer->SetEnabled(true);
  FormCreate();
}

TFullscreenForm::~TFullscreenForm() {
  MouseTimer->SetEnabled(false);
  // A window destroyed without closing still gives the system back its state.
  if (FRunner && !FClosed) FormClose();
  FRunner.reset();
}

void TFullscreenForm::FormCreate() {
  Randomize(FHost.System.ClockSeed());
  MouseMoveAllowance = kMouseMoveAllowance;
}

void TFullscreenForm::FormShow() {
  FHost.Window.HideTaskbarWindow();
  FHost.Saver.SetSaverRunning(false, !Settings().ShowCursor);
  if (FRunner) {
    if (FRunner->FDisplay) FRunner->FDisplay->Execute();
  } else {
    FRunner = std::make_unique<TRunDaskelscreen>(FHost.Slideshow, false);
  }
  if (FHost.Music) {
    const TSaverSetting& s = Settings();
    FHost.Music->StartMusic(s.PlayMusic, s.RandomMusic, s.LoopMusic, s.MusicList);
  }
  if (FRunner && FRunner->FDisplay) {
    FRunner->FDisplay->Control().Invalidate();
    FRunner->FDisplay->Control().Update();
  }
}

void TFullscreenForm::MouseTimerTimer() { MouseMoveAllowance = kMouseMoveAllowance; }

void TFullscreenForm::ApplicationEvents1Message(const TAppMessage& Msg, bool& Handled) {
  if (!FHost.Window.Visible()) return;
  const TSaverSetting& s = Settings();
  // With the cursor shown, or only Escape counting, the mouse never ends the saver.
  const bool mouseIgnored = s.ShowCursor || s.OnlyEscKeyExit;
  switch (Msg.kind) {
    case TAppMessage::MouseMove:
      if (mouseIgnored || !s.MouseMove) return;
      if (MouseMoveAllowance > 0)
        --MouseMoveAllowance;
      else
        TryClose();
      return;
    case TAppMessage::LButtonDown:
    case TAppMessage::RButtonDown:
      if (mouseIgnored || !s.MousePress) return;
      TryClose();
      Handled = true;
      return;
    case TAppMessage::KeyDown:
    case TAppMessage::SysKeyDown:
      if (s.OnlyEscKeyExit) {
        if (Msg.key == kVirtualKeyEscape) TryClose();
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

void TFullscreenForm::TryClose() {
  const bool mayClose =
      !FHost.VerifySaverPassword || FHost.VerifySaverPassword(FHost.Window.Handle(), true);
  if (mayClose) FHost.Window.Close();
  MouseMoveAllowance = kMouseMoveAllowance;
}

void TFullscreenForm::FormClose() {
  if (FClosed) return;
  FClosed = true;
  if (FHost.Music) {
    FHost.Music->ClearMusicList();
    FHost.Music->StopMusic();
  }
  if (FRunner) {
    if (FRunner->FDisplay) FRunner->FDisplay->Stop();
    FRunner->Halt();
  }
  FHost.Saver.SetSaverRunning(true, true);
}

}  // namespace imagesaver
