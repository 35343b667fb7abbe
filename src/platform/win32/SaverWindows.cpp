#include "platform/win32/SaverWindows.h"

#include <memory>
#include <optional>

#include "FullscreenFormP/FormMusic.h"
#include "FullscreenFormP/FullscreenForm.h"
#include "PreviewFormP/PreviewForm.h"
#include "QelScreensaverClass/SaverPassword.h"
#include "platform/win32/Win32Control.h"

namespace imagesaver::win32 {
namespace {

constexpr char kFullscreenClass[] = "ImageSaverFullscreen";
constexpr char kPreviewClass[] = "ImageSaverPreview";
constexpr UINT_PTR kHostWatch = 1;
constexpr UINT kHostWatchMs = 500;

HWND AsHwnd(TWindowHandle h) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(h)); }
TWindowHandle AsHandle(HWND h) { return static_cast<TWindowHandle>(reinterpret_cast<UINT_PTR>(h)); }

void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(1));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

TAppMessage Translate(const MSG& m) {
  switch (m.message) {
    case WM_MOUSEMOVE: return {TAppMessage::MouseMove, 0};
    case WM_LBUTTONDOWN: return {TAppMessage::LButtonDown, 0};
    case WM_RBUTTONDOWN: return {TAppMessage::RButtonDown, 0};
    case WM_MBUTTONDOWN: return {TAppMessage::MButtonDown, 0};
    case WM_KEYDOWN: return {TAppMessage::KeyDown, static_cast<std::uint32_t>(m.wParam)};
    case WM_SYSKEYDOWN: return {TAppMessage::SysKeyDown, static_cast<std::uint32_t>(m.wParam)};
    case WM_SYSCOMMAND: return {TAppMessage::SysCommand, static_cast<std::uint32_t>(m.wParam & 0xFFF0)};
    default: return {};
  }
}

TSlideshowWindow SlideshowOn(IControl& control, Win32Threads& threads, TScreensaver& saver, SaverServices& s) {
  return TSlideshowWindow{control, s.clock, threads, s.timers, s.files, s.temp, &s.text, saver.Settings,
                          saver.SettingsFile.get(),
                          [&saver](std::string& entry) { return saver.ResolveMediaEntry(entry); }};
}

// ---- full screen ----------------------------------------------------------------

class FullscreenWindow : public IFormWindow {
 public:
  HWND hwnd = nullptr;
  Win32Control control;
  TFullscreenForm* form = nullptr;
  bool closing = false;

  bool Visible() override { return hwnd && !closing && IsWindowVisible(hwnd); }
  // The window ends the program: it stays until the process ends and takes
  // it off the screen. Hiding a window first can wait for the window
  // manager (Wine on a display without one waits two seconds).
  void Close() override {
    if (closing || !hwnd) return;
    closing = true;
    if (form) form->FormClose();
    PostQuitMessage(0);
  }
  // A tool window has no taskbar button.
  void HideTaskbarWindow() override {}
  TWindowHandle Handle() override { return AsHandle(hwnd); }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<FullscreenWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_PAINT:
        self->control.Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_SYSCOMMAND:
        // Sent, not posted: the queue's hook never sees it. Another saver
        // must not start, and the system's close command is no way around
        // the input rules and the password.
        if ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_CLOSE) return 0;
        break;
      case WM_CLOSE:
        // Closed from outside: still only with the password.
        if (self->form && !self->closing) self->form->TryClose();
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
};

}  // namespace

std::string Win32TempFolder::TempFolder() {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return {};
  return std::string(folder, length);
}

void RunFullscreenSaver(HINSTANCE instance, TScreensaver& saver, SaverServices& services) {
  Win32Threads threads;
  RegisterWindowClass(instance, kFullscreenClass, &FullscreenWindow::Proc);

  // One window over every monitor, so nothing of the desktop shows on any of
  // them; the slideshow runs on the primary monitor, the rest stays black.
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  RECT primary{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) primary = info.rcMonitor;
  if (vw <= 0 || vh <= 0) {
    vw = primary.right - primary.left;
    vh = primary.bottom - primary.top;
  }

  FullscreenWindow window;
  window.hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kFullscreenClass, "Screen Show", WS_POPUP, vx, vy, vw,
                                vh, nullptr, nullptr, instance, nullptr);
  if (!window.hwnd) return;
  SetWindowLongPtrA(window.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
  window.control.Attach(window.hwnd);
  window.control.SetBounds(RECT{primary.left - vx, primary.top - vy, primary.right - vx, primary.bottom - vy});

  TSlideshowWindow slideshow = SlideshowOn(window.control, threads, saver, services);
  const TSaverSetting& settings = saver.Settings;
  std::unique_ptr<IFormMusic> music = NewPlaylistMusic(TFormMusicHost{
      services.clock, services.timers, services.libraries, services.mediaPlayers,
      [&services](const std::string& f) { return services.files.FileExists(f); }, saver.ProgramDirectory,
      settings.MediaPlayerMp3});
  TPasswordHost password{services.password, services.libraries, services.system};
  const TWindowHandle parentWindow = saver.ParentWindow;
  auto form = std::make_unique<TFullscreenForm>(TFullscreenHost{
      window, slideshow, saver, services.system, music.get(),
      [password, parentWindow](TWindowHandle w, bool showCursor) {
        return VerifySaverPassword(password, parentWindow, w, showCursor);
      }});
  window.form = form.get();

  threads.PreDispatch = [&form](const MSG& m) {
    const TAppMessage app = Translate(m);
    if (app.kind == TAppMessage::Other || !form) return false;
    bool handled = false;
    form->ApplicationEvents1Message(app, handled);
    return handled;
  };

  ShowWindow(window.hwnd, SW_SHOW);
  SetForegroundWindow(window.hwnd);
  SetFocus(window.hwnd);
  form->FormShow();
  threads.RunMessageLoop();

  threads.PreDispatch = nullptr;
  window.form = nullptr;
  // Closing ran FormClose; a loop ended otherwise still restores the system.
  form.reset();
  slideshow.display.reset();
  music.reset();
  // Whatever still reaches the window until the process ends gets the default handling.
  SetWindowLongPtrA(window.hwnd, GWLP_USERDATA, 0);
}

// ---- preview --------------------------------------------------------------------

namespace {

class PreviewWindow : public IPreviewWindow {
 public:
  HWND hwnd = nullptr;
  HWND host = nullptr;
  DWORD style = 0, exStyle = 0;
  Win32Control control;

  bool Visible() override { return hwnd && IsWindowVisible(hwnd); }
  void Close() override {
    if (hwnd) DestroyWindow(hwnd);
  }
  void HideTaskbarWindow() override {}
  TWindowHandle Handle() override { return AsHandle(hwnd); }
  void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) override {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    clientWidth = width - (frame.right - frame.left);
    clientHeight = height - (frame.bottom - frame.top);
  }
  std::optional<Rect> HostWindowRect() override {
    RECT r;
    if (!host || !IsWindow(host) || !GetWindowRect(host, &r)) return std::nullopt;
    return Rect(r.left, r.top, r.right, r.bottom);
  }
  void SetBounds(const TFormBounds& b) override {
    SetWindowPos(hwnd, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_PAINT:
        self->control.Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_SIZE: {
        RECT client;
        GetClientRect(hwnd, &client);
        self->control.SetBounds(client);
        return 0;
      }
      case WM_TIMER:
        // A host in another process may go without destroying us first.
        if (wp == kHostWatch && self->host && !IsWindow(self->host)) DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        KillTimer(hwnd, kHostWatch);
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
};

}  // namespace

void RunPreview(HINSTANCE instance, TScreensaver& saver, SaverServices& services) {
  PreviewWindow window;
  window.host = AsHwnd(saver.ParentWindow);
  if (window.host && !IsWindow(window.host)) return;
  Win32Threads threads;
  RegisterWindowClass(instance, kPreviewClass, &PreviewWindow::Proc);

  window.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  if (window.host) window.style |= WS_CHILD;
  window.hwnd = CreateWindowExA(window.exStyle, kPreviewClass, "PreviewForm", window.style, CW_USEDEFAULT,
                                CW_USEDEFAULT, TPreviewForm::kDesignedWidth, TPreviewForm::kDesignedHeight,
                                window.host, nullptr, instance, nullptr);
  if (!window.hwnd) return;
  SetWindowLongPtrA(window.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
  window.control.Attach(window.hwnd);

  TSlideshowWindow slideshow = SlideshowOn(window.control, threads, saver, services);
  auto form = std::make_unique<TPreviewForm>(window, slideshow, saver.ParentWindow);
  RECT client;
  GetClientRect(window.hwnd, &client);
  window.control.SetBounds(client);
  if (window.host) SetTimer(window.hwnd, kHostWatch, kHostWatchMs, nullptr);

  ShowWindow(window.hwnd, window.host ? SW_SHOWNA : SW_SHOW);
  form->FormShow();
  threads.RunMessageLoop();

  form.reset();
  slideshow.display.reset();
  if (IsWindow(window.hwnd)) DestroyWindow(window.hwnd);
}

}  // namespace imagesaver::win32
