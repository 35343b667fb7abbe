#include "platform/win32/SaverWindows.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ImageConfigFormP/ConfigFormView.h"
#include "PreviewFormP/PreviewForm.h"
#include "platform/win32/SettingsDialogWindow.h"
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

// ---- full screen ----------------------------------------------------------------

class FullscreenWindow : public ISaverWindow {
 public:
  FullscreenWindow(HINSTANCE instance, Win32Threads& threads) : instance_(instance), threads_(threads) {}
  // The window ends the program: it stays until the process ends and takes
  // it off the screen. Hiding a window first can wait for the window
  // manager (Wine on a display without one waits two seconds). Whatever
  // still reaches it until then gets the default handling.
  ~FullscreenWindow() override {
    threads_.PreDispatch = nullptr;
    events_ = nullptr;
    if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  }

  bool Create() {
    RegisterWindowClass(instance_, kFullscreenClass, &Proc);
    // One window over every monitor, so nothing of the desktop shows on any
    // of them; each monitor is a surface of its own on it, the primary first.
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::vector<RECT> monitors = Monitors();
    if (vw <= 0 || vh <= 0) {
      vw = monitors.front().right - monitors.front().left;
      vh = monitors.front().bottom - monitors.front().top;
    }
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kFullscreenClass, "Screen Show", WS_POPUP, vx, vy, vw,
                            vh, nullptr, nullptr, instance_, nullptr);
    if (!hwnd_) return false;
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    for (const RECT& m : monitors) {
      auto control = std::make_unique<Win32Control>();
      control->Attach(hwnd_);
      control->SetBounds(RECT{m.left - vx, m.top - vy, m.right - vx, m.bottom - vy});
      controls_.push_back(control.get());
      owned_.push_back(std::move(control));
    }
    threads_.PreDispatch = [this](const MSG& m) {
      const TAppMessage app = Translate(m);
      if (app.kind == TAppMessage::Other || !events_) return false;
      return events_->ApplicationMessage(app);
    };
    return true;
  }

  bool Visible() override { return hwnd_ && !closing_ && IsWindowVisible(hwnd_); }
  void Close() override {
    if (closing_ || !hwnd_) return;
    closing_ = true;
    if (events_) events_->Closing();
    PostQuitMessage(0);
  }
  // A tool window has no taskbar button.
  void HideTaskbarWindow() override {}
  TWindowHandle Handle() override { return AsHandle(hwnd_); }
  IControl& Surface() override { return *controls_.front(); }
  std::vector<IControl*> MonitorSurfaces() override { return {controls_.begin(), controls_.end()}; }
  void SetEvents(IFormEvents* events) override { events_ = events; }
  void Show() override {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
  }
  void RunMessageLoop() override { threads_.RunMessageLoop(); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<FullscreenWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_PAINT:
        Win32Control::Paint(hwnd, self->controls_);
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
        if (self->events_ && !self->closing_) self->events_->CloseQuery();
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

  HINSTANCE instance_;
  Win32Threads& threads_;
  // The monitors' rectangles on the virtual screen, the primary's (the one
  // at the origin) first; the primary screen alone when the system lists none.
  static std::vector<RECT> Monitors() {
    std::vector<RECT> all;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&all));
    if (all.empty()) all.push_back(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    std::stable_partition(all.begin(), all.end(), [](const RECT& r) { return PtInRect(&r, POINT{0, 0}) != 0; });
    return all;
  }
  static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) && !IsRectEmpty(&info.rcMonitor))
      reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
    return TRUE;
  }

  HWND hwnd_ = nullptr;
  std::vector<std::unique_ptr<Win32Control>> owned_;
  std::vector<Win32Control*> controls_;
  IFormEvents* events_ = nullptr;
  bool closing_ = false;
};

// ---- preview --------------------------------------------------------------------

class PreviewWindow : public ISaverPreviewWindow {
 public:
  PreviewWindow(HINSTANCE instance, Win32Threads& threads, HWND host)
      : instance_(instance), threads_(threads), host_(host) {}
  ~PreviewWindow() override {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (application_) DestroyWindow(application_);
  }

  bool Create() {
    RegisterWindowClass(instance_, kPreviewClass, &Proc);
    style_ = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
    HWND parent = host_;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (host_) {
      style_ |= WS_CHILD;
    } else {
      // Without a host the preview is an ordinary window of the
      // application's, owned by its own hidden window as every form is, so
      // it has no taskbar button of its own; centred on the work area,
      // where a user looks for it, not in the screen's corner where some
      // systems put a window that leaves its place to them.
      application_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
      parent = application_;
      RECT work;
      if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        x = work.left + (work.right - work.left - TPreviewForm::kDesignedWidth) / 2;
        y = work.top + (work.bottom - work.top - TPreviewForm::kDesignedHeight) / 2;
      }
    }
    hwnd_ = CreateWindowExA(exStyle_, kPreviewClass, "PreviewForm", style_, x, y, TPreviewForm::kDesignedWidth,
                            TPreviewForm::kDesignedHeight, parent, nullptr, instance_, nullptr);
    if (!hwnd_) return false;
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    control_.Attach(hwnd_);
    return true;
  }

  bool Visible() override { return hwnd_ && IsWindowVisible(hwnd_); }
  void Close() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  // The application's own window is never shown (see Create).
  void HideTaskbarWindow() override {}
  TWindowHandle Handle() override { return AsHandle(hwnd_); }
  void ClientSizeFor(int width, int height, int& clientWidth, int& clientHeight) override {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
    clientWidth = width - (frame.right - frame.left);
    clientHeight = height - (frame.bottom - frame.top);
  }
  std::optional<Rect> HostWindowRect() override {
    RECT r;
    if (!host_ || !IsWindow(host_) || !GetWindowRect(host_, &r)) return std::nullopt;
    return Rect(r.left, r.top, r.right, r.bottom);
  }
  void SetBounds(const TFormBounds& b) override {
    SetWindowPos(hwnd_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  IControl& Surface() override { return control_; }
  // The preview watches no input.
  void SetEvents(IFormEvents*) override {}
  void Show() override {
    RECT client;
    GetClientRect(hwnd_, &client);
    control_.SetBounds(client);
    if (host_) SetTimer(hwnd_, kHostWatch, kHostWatchMs, nullptr);
    ShowWindow(hwnd_, host_ ? SW_SHOWNA : SW_SHOW);
  }
  void RunMessageLoop() override { threads_.RunMessageLoop(); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_PAINT:
        self->control_.Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_SIZE: {
        RECT client;
        GetClientRect(hwnd, &client);
        self->control_.SetBounds(client);
        return 0;
      }
      case WM_TIMER:
        // A host in another process may go without destroying us first.
        if (wp == kHostWatch && self->host_ && !IsWindow(self->host_)) DestroyWindow(hwnd);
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

  HINSTANCE instance_;
  Win32Threads& threads_;
  HWND host_;
  HWND application_ = nullptr;
  HWND hwnd_ = nullptr;
  DWORD style_ = 0, exStyle_ = 0;
  Win32Control control_;
};

}  // namespace

std::string Win32TempFolder::TempFolder() {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return {};
  return std::string(folder, length);
}

std::unique_ptr<ISaverWindow> Win32WindowShells::CreateFullscreenWindow() {
  auto window = std::make_unique<FullscreenWindow>(instance_, threads_);
  if (!window->Create()) return nullptr;
  return window;
}

std::unique_ptr<ISaverPreviewWindow> Win32WindowShells::CreatePreviewWindow(TWindowHandle host) {
  const HWND hostWindow = AsHwnd(host);
  if (hostWindow && !IsWindow(hostWindow)) return nullptr;
  auto window = std::make_unique<PreviewWindow>(instance_, threads_, hostWindow);
  if (!window->Create()) return nullptr;
  return window;
}

std::unique_ptr<ISettingsWindow> Win32WindowShells::CreateSettingsWindow() { return NewSettingsWindow(instance_); }

}  // namespace imagesaver::win32
