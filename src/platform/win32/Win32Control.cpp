/*
 * Puts a client's frames on one rectangle of a window. The static Paint opens the window's paint
 * cycle and gives the same device context to one control after another; PaintPart keeps it in
 * paintDC_ while the client's WMPaint runs, and Present copies pixels to it. Present draws nothing
 * while paintDC_ is null, so a frame has to arrive from within WMPaint.
 */
#include "platform/win32/Win32Control.h"

#include <algorithm>

namespace imagesaver::win32 {

void Win32Control::SetBounds(const RECT& bounds) {
  // Compared before bounds_ is overwritten, since ClientWidth and ClientHeight are worked out from
  // it. A move without a change of size does not call WMSize.
  const bool resized = bounds.right - bounds.left != ClientWidth() || bounds.bottom - bounds.top != ClientHeight();
  bounds_ = bounds;
  if (window_) InvalidateRect(window_, nullptr, FALSE);
  if (resized && client_) client_->WMSize();
}

void Win32Control::InvalidateParentRect(const Rect& r) {
  if (!window_) return;
  RECT rc{r.left, r.top, r.right, r.bottom};
  InvalidateRect(window_, &rc, FALSE);
}

void Win32Control::Invalidate() {
  if (window_) InvalidateRect(window_, &bounds_, FALSE);
}

void Win32Control::Update() {
  if (window_) UpdateWindow(window_);
}

void Win32Control::Paint() { Paint(window_, {this}); }

void Win32Control::Paint(HWND window, const std::vector<Win32Control*>& controls) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  // Black around the controls (monitors without a show, or before the display exists).
  HRGN outside = CreateRectRgnIndirect(&ps.rcPaint);
  for (Win32Control* control : controls) control->PaintPart(dc, ps.rcPaint, outside);
  FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteObject(outside);
  EndPaint(window, &ps);
}

void Win32Control::PaintPart(HDC dc, const RECT& area, HRGN outside) {
  RECT inside{};
  if (!client_ || !IntersectRect(&inside, &area, &bounds_)) return;
  HRGN part = CreateRectRgnIndirect(&inside);
  // Reached only with a client set, so the area of a control without one stays in the region and
  // is filled black.
  CombineRgn(outside, outside, part, RGN_DIFF);
  DeleteObject(part);
  paintDC_ = dc;
  // An exception leaving here would keep paintDC_ set and skip the caller's EndPaint.
  try {
    // From window to control coordinates: with bounds_.left at 1920, an area starting at 2000
    // reaches the client as 80.
    client_->WMPaint(Rect(inside.left - bounds_.left, inside.top - bounds_.top, inside.right - bounds_.left,
                          inside.bottom - bounds_.top));
  } catch (...) {
  }
  paintDC_ = nullptr;
}

void Win32Control::Present(const TBitmap& composition, const Rect& area, bool transparent, TColor transparentColor) {
  if (!paintDC_ || composition.Empty()) return;
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, composition.Width()), bottom = std::min(area.bottom, composition.Height());
  if (right <= left || bottom <= top) return;
  const int w = right - left, h = bottom - top;
  // The rows of the area as a top-down DIB of their own, so no source
  // offset has to be read bottom-up.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  // The full row width even when fewer pixels are drawn, because it sets the step from one row to
  // the next; left then picks the first column.
  bi.bmiHeader.biWidth = composition.Width();
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  const std::uint8_t* rows = composition.Row(top);
  const int x = bounds_.left + left, y = bounds_.top + top;
  if (!transparent) {
    SetDIBitsToDevice(paintDC_, x, y, w, h, left, 0, 0, h, rows, &bi, DIB_RGB_COLORS);
    return;
  }
  HDC memory = CreateCompatibleDC(paintDC_);
  HBITMAP bitmap = CreateCompatibleBitmap(paintDC_, composition.Width(), h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetDIBitsToDevice(memory, 0, 0, composition.Width(), h, 0, 0, 0, h, rows, &bi, DIB_RGB_COLORS);
  GdiTransparentBlt(paintDC_, x, y, w, h, memory, left, 0, w, h, transparentColor);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace imagesaver::win32
