/*
 * Measures text and draws it into a TBitmap with GDI. Draw copies the part of the target the text
 * can touch into a temporary DIB section, writes the text over it and copies the rows back. Both
 * methods build the font through MakeFont on a memory device context, so the measured extent fits
 * what is drawn.
 */
#include "platform/win32/Win32TextRenderer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace imagesaver::win32 {
namespace {

HFONT MakeFont(HDC dc, const TFont& font) {
  // Points to pixels; the negative sign asks for the character height without internal leading.
  // Size 10 at 96 dots per inch gives -13.
  const int height = -MulDiv(font.Size, GetDeviceCaps(dc, LOGPIXELSY), 72);
  char face[LF_FACESIZE] = {};
  // At most 31 characters are copied, so the zeroed last byte still ends a long name.
  std::strncpy(face, font.Name.c_str(), LF_FACESIZE - 1);
  return CreateFontA(height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, font.Italic, font.Underline, font.StrikeOut,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

TextExtent Win32TextRenderer::Measure(const TFont& font, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT f = MakeFont(dc, font);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
  return TextExtent{size.cx, size.cy};
}

void Win32TextRenderer::Draw(TBitmap& target, int x, int y, const TFont& font, const std::string& text) {
  if (text.empty() || target.Empty()) return;
  const TextExtent extent = Measure(font, text);
  // The part of the target the text can touch (italics reach a little past
  // the measured cell).
  const int slack = std::max(2, font.Size);
  const int left = std::max(0, x - slack), top = std::max(0, y);
  const int right = std::min(target.Width(), x + extent.cx + slack);
  const int bottom = std::min(target.Height(), y + extent.cy + 1);
  if (right <= left || bottom <= top) return;
  const int w = right - left, h = bottom - top;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // Negative for top-down rows, so row 0 of the section matches row top of the target.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    DeleteDC(dc);
    return;
  }
  const int stride = TBitmap::StrideFor(w);
  auto* pixels = static_cast<std::uint8_t*>(bits);
  // The existing pixels go in first, because the text is drawn with a transparent background and
  // smoothed edges blend with what lies beneath.
  for (int row = 0; row < h; ++row) std::memcpy(pixels + row * stride, target.Row(top + row) + left * 3, w * 3);

  HGDIOBJ oldBitmap = SelectObject(dc, section);
  HFONT f = MakeFont(dc, font);
  HGDIOBJ oldFont = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, font.Color & 0xFFFFFF);
  // The origin moves with the cut-out: x 5 with slack 12 gives left 0 and draws at 5, while x 100
  // gives left 88 and draws at 12.
  TextOutA(dc, x - left, y - top, text.c_str(), static_cast<int>(text.size()));
  // GDI may batch its drawing, so it has to be finished before the section's memory is read
  // directly.
  GdiFlush();
  for (int row = 0; row < h; ++row) std::memcpy(target.Row(top + row) + left * 3, pixels + row * stride, w * 3);
  SelectObject(dc, oldFont);
  DeleteObject(f);
  SelectObject(dc, oldBitmap);
  DeleteObject(section);
  DeleteDC(dc);
}

}  // namespace imagesaver::win32
