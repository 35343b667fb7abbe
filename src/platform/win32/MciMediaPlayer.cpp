/*
 * Plays one media file at a time through MCI command messages and learns of its end through a
 * message-only window. Open stores the device number MCI gives out, Play asks MCI to post
 * MM_MCINOTIFY to that window, and WindowProc calls the handler if the message names the device
 * now in use. The handler therefore runs on the thread that created the player, and only while
 * that thread dispatches messages. Opening a file closes the one before it.
 */
#include "platform/win32/MciMediaPlayer.h"

#include <windows.h>
#include <mmsystem.h>

namespace imagesaver::win32 {
namespace {

constexpr const char* kWindowClass = "ImageSaverMciNotify";

class MciMediaPlayer : public IMediaPlayer {
 public:
  MciMediaPlayer() {
    // The static initialiser registers the window class once per process; later players reuse it.
    static const ATOM registered = [] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = &MciMediaPlayer::WindowProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = kWindowClass;
      return RegisterClassA(&wc);
    }();
    (void)registered;
    window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    // Set after creation, so messages sent while the window is being made find a null pointer in
    // WindowProc.
    if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~MciMediaPlayer() override {
    Close();
    if (window_) {
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }

  void SetOnNotify(std::function<void()> handler) override { onNotify_ = std::move(handler); }

  bool Open(const std::string& fileName) override {
    Close();
    MCI_OPEN_PARMSA open = {};
    open.lpstrElementName = fileName.c_str();
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
      return false;
    device_ = open.wDeviceID;
    return true;
  }

  bool Play() override {
    // Without a window the end of the track could not be reported, so playing is refused.
    if (!device_ || !window_) return false;
    MCI_PLAY_PARMS play = {};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
    // There is no MCI_WAIT: true means that playback has started, not that it has finished.
    return mciSendCommandA(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0;
  }

  TMPModes Mode() override {
    if (!device_) return TMPModes::mpNotReady;
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_MODE;
    if (mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
      return TMPModes::mpNotReady;
    switch (status.dwReturn) {
      case MCI_MODE_STOP: return TMPModes::mpStopped;
      case MCI_MODE_PLAY: return TMPModes::mpPlaying;
      case MCI_MODE_RECORD: return TMPModes::mpRecording;
      case MCI_MODE_SEEK: return TMPModes::mpSeeking;
      case MCI_MODE_PAUSE: return TMPModes::mpPaused;
      case MCI_MODE_OPEN: return TMPModes::mpOpen;
      default: return TMPModes::mpNotReady;
    }
  }

  bool Stop() override {
    if (!device_) return false;
    MCI_GENERIC_PARMS stop = {};
    return mciSendCommandA(device_, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop)) == 0;
  }

  void Close() override {
    if (!device_) return;
    const MCIDEVICEID closing = device_;
    // Cleared before the close command, so a notification that arrives while the device closes
    // fails the check in WindowProc.
    device_ = 0;
    MCI_GENERIC_PARMS close = {};
    mciSendCommandA(closing, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
    // A notification of the closed device still queued (the aborted play)
    // must not reach the next track; the device number may be used again.
    if (window_) {
      MSG msg;
      while (PeekMessageA(&msg, window_, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
      }
    }
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
      auto* self = reinterpret_cast<MciMediaPlayer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
      // The reason in wParam is not looked at: a finished, aborted or failed play of the current
      // device calls the handler alike.
      if (self && self->device_ && static_cast<MCIDEVICEID>(lParam) == self->device_ && self->onNotify_) {
        // The handler may close this device and open the next one.
        std::function<void()> handler = self->onNotify_;
        // Called through a copy, so the callable stays alive even if the handler calls
        // SetOnNotify.
        handler();
      }
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  MCIDEVICEID device_ = 0;
  std::function<void()> onNotify_;
};

}  // namespace

std::unique_ptr<IMediaPlayer> MciMediaPlayers::CreateMediaPlayer() { return std::make_unique<MciMediaPlayer>(); }

}  // namespace imagesaver::win32
