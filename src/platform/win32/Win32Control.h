#pragma once
// The display's surface on a window of the Windows port: the control is a
// rectangle of the window's client area (all of it, or one monitor's part
// of a window over every monitor). Frames reach the screen with
// SetDIBitsToDevice during the window's WM_PAINT; the rest of the client
// area is painted black.
#include <vector>

#include "host/Control.h"

// After the core headers: windows.h defines RGB as a macro.
#include <windows.h>

namespace imagesaver::win32 {

class Win32Control : public IControl {
 public:
  Win32Control() : mainThread_(GetCurrentThreadId()) {}

  void Attach(HWND window) { window_ = window; }
  // Lays the control out on the client area (client coordinates).
  void SetBounds(const RECT& bounds);

  void SetClient(IControlClient* client) override { client_ = client; }
  int ClientWidth() override { return bounds_.right - bounds_.left; }
  int ClientHeight() override { return bounds_.bottom - bounds_.top; }
  void SetClientSize(int, int) override {}
  bool Aligned() override { return true; }
  Point PositionInParent() override { return Point{bounds_.left, bounds_.top}; }
  void InvalidateParentRect(const Rect& r) override;
  void Invalidate() override;
  void Update() override;
  void Present(const TBitmap& composition, const Rect& area, bool transparent, TColor transparentColor) override;
  bool IsMainThread() override { return GetCurrentThreadId() == mainThread_; }

  // The window's WM_PAINT, for a window holding this control alone.
  void Paint();
  // The window's WM_PAINT for the controls laid out on it side by side.
  static void Paint(HWND window, const std::vector<Win32Control*>& controls);

 private:
  // Has the client paint the part of the area the control covers; that
  // part leaves the outside region.
  void PaintPart(HDC dc, const RECT& area, HRGN outside);

  HWND window_ = nullptr;
  RECT bounds_{0, 0, 0, 0};
  IControlClient* client_ = nullptr;
  HDC paintDC_ = nullptr;
  DWORD mainThread_;
};

}  // namespace imagesaver::win32
