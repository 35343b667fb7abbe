// A host window for the preview, as the system's display settings make one:
//   preview_host.exe HANDLE_FILE SECONDS
// makes a window with a 200 x 150 client area, writes its handle in decimal
// to HANDLE_FILE, halfway through writes to HANDLE_FILE.children one line
// per child window ("class|title|left,top,right,bottom|visible", the
// child's client area in the host's client coordinates), destroys the
// window after SECONDS and stays alive three seconds more, so a test can
// tell the preview's end from the host process's end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool destroyed = false;
char reportFile[MAX_PATH + 16];

BOOL CALLBACK ReportChild(HWND child, LPARAM host) {
  char cls[64] = {}, title[64] = {};
  GetClassNameA(child, cls, sizeof cls);
  GetWindowTextA(child, title, sizeof title);
  RECT r;
  GetClientRect(child, &r);
  MapWindowPoints(child, reinterpret_cast<HWND>(host), reinterpret_cast<POINT*>(&r), 2);
  if (FILE* f = std::fopen(reportFile, "a")) {
    std::fprintf(f, "%s|%s|%ld,%ld,%ld,%ld|%d\n", cls, title, r.left, r.top, r.right, r.bottom,
                 IsWindowVisible(child) ? 1 : 0);
    std::fclose(f);
  }
  return TRUE;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == 2) {
    KillTimer(hwnd, 2);
    if (FILE* f = std::fopen(reportFile, "w")) std::fclose(f);
    EnumChildWindows(hwnd, ReportChild, reinterpret_cast<LPARAM>(hwnd));
    return 0;
  }
  if (msg == WM_TIMER && wp == 1) {
    KillTimer(hwnd, 1);
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    destroyed = true;
    SetTimer(nullptr, 0, 3000, nullptr);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
  wc.lpszClassName = "PreviewHost";
  RegisterClassA(&wc);
  RECT r{0, 0, 200, 150};
  AdjustWindowRect(&r, WS_OVERLAPPED | WS_CAPTION, FALSE);
  HWND host = CreateWindowA("PreviewHost", "Preview Host", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE,
                            40, 40, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (!host) return 1;
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(host)));
    std::fclose(f);
  }
  std::snprintf(reportFile, sizeof reportFile, "%s.children", argv[1]);
  SetTimer(host, 1, static_cast<UINT>(std::atoi(argv[2]) * 1000), nullptr);
  SetTimer(host, 2, static_cast<UINT>(std::atoi(argv[2]) * 500), nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (destroyed && msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    DispatchMessageA(&msg);
  }
  return 0;
}
