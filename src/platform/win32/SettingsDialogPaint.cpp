/*
 * Builds the dialog's flat look from one primitive: FillSolid paints a rectangle, and frames,
 * ticks, arrows and the frame picture are sets of such rectangles, while the radio button's
 * circles come from GDI ellipses. The drawing functions put back the font, pen and brush they
 * select, but text drawing leaves the text colour and the transparent background mode changed in
 * the device context. Fonts stay the caller's; the bitmap from MakeFramePicture becomes the
 * caller's to delete.
 */
#include "SettingsDialogPaint.h"

namespace imagesaver::flat {

namespace {
constexpr int kBoxSize = 13;

// The text starts left pixels inside the item, which leaves room for the box or circle drawn
// there.
void DrawItemText(HDC dc, const RECT& item, int left, const std::string& text, bool enabled, bool focused,
                  HFONT font) {
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT textRect{item.left + left, item.top, item.right, item.bottom};
  // "&&" in a caption shows one ampersand, as in every Windows control.
  DrawTextA(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (focused) {
    RECT measured = textRect;
    DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    // Repeats the centring of DT_VCENTER, one pixel larger on each side: in an item 17 high with
    // text 13 high, the focus starts at item.top + 1 and is 15 high.
    RECT focus{textRect.left - 1, item.top + (item.bottom - item.top - height) / 2 - 1, measured.right + 1, 0};
    focus.bottom = focus.top + height + 2;
    if (focus.right > item.right) focus.right = item.right;
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, oldFont);
}
}  // namespace

// The reference must be a window's or the screen's context: a new memory context holds a
// monochrome bitmap, and one compatible with it would have no colours. Later fills cover earlier
// ones, so their order matters.
HBITMAP MakeFramePicture(HDC reference, int width, int height) {
  HDC dc = CreateCompatibleDC(reference);
  HBITMAP picture = CreateCompatibleBitmap(reference, width, height);
  HGDIOBJ old = SelectObject(dc, picture);
  FillSolid(dc, {0, 0, width, height}, RGB(0xE0, 0xE0, 0xE0));
  FillSolid(dc, {0, 0, width, FrameBarHeight}, RGB(0xA8, 0xA8, 0xA8));
  FillSolid(dc, {0, FrameBarHeight - 1, width, FrameBarHeight}, RGB(0x88, 0x88, 0x88));
  FillSolid(dc, {0, FrameBarHeight, FrameStripWidth, height}, RGB(0xB8, 0xB8, 0xB8));
  FillSolid(dc, {FrameStripWidth, FrameBarHeight, FrameStripWidth + 1, height}, RGB(0xA0, 0xA0, 0xA0));
  // The small box at the bar's left end, like a window's menu button.
  const RECT box{9, 6, 25, 22};
  FillSolid(dc, box, RGB(0xE8, 0xE8, 0xE8));
  DrawFrame(dc, box, RGB(0x60, 0x60, 0x60));
  // A dash 8 wide and 2 high in the middle of the 16 x 16 box: x 13 to 21, y 13 to 15.
  FillSolid(dc, {box.left + 4, box.top + 7, box.right - 4, box.top + 9}, RGB(0x50, 0x50, 0x50));
  DrawFrame(dc, {0, 0, width, height}, RGB(0x70, 0x70, 0x70));
  // A bitmap must be out of its context before the caller can select it into another.
  SelectObject(dc, old);
  DeleteDC(dc);
  return picture;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  COLORREF old = SetBkColor(dc, color);
  // An opaque text call with no characters fills the rectangle in the background colour, with no
  // brush to create or free.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void DrawFrame(HDC dc, const RECT& rect, COLORREF color) {
  // The right and bottom edges are exclusive, so all four lines lie inside the rectangle.
  FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, color);
  FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void DrawGroupBox(HDC dc, const RECT& box, const std::string& caption, HFONT font, COLORREF background) {
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The border's top line runs through the middle of the caption: with a font 13 high it lies 6
  // pixels below box.top.
  const int lineY = box.top + metrics.tmHeight / 2;
  DrawFrame(dc, {box.left, lineY, box.right, box.bottom}, BorderColor);
  if (!caption.empty()) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // Erases the line behind the caption, with two pixels to spare on each side of the text that
    // starts at box.left + 8.
    const RECT gap{box.left + 6, box.top, box.left + 10 + extent.cx, box.top + metrics.tmHeight};
    FillSolid(dc, gap, background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(dc, box.left + 8, box.top, caption.c_str(), static_cast<int>(caption.size()));
  }
  SelectObject(dc, oldFont);
}

void DrawCheckBox(HDC dc, const RECT& item, const std::string& text, bool checked, bool enabled, bool focused,
                  HFONT font, COLORREF background) {
  FillSolid(dc, item, background);
  const int top = item.top + (item.bottom - item.top - kBoxSize) / 2;
  const RECT box{item.left, top, item.left + kBoxSize, top + kBoxSize};
  FillSolid(dc, box, enabled ? RGB(0xFF, 0xFF, 0xFF) : background);
  DrawFrame(dc, box, BorderColor);
  if (checked) {
    const COLORREF mark = enabled ? RGB(0, 0, 0) : RGB(0x8F, 0x8F, 0x8F);
    // A tick of three short strokes, two pixels thick.
    for (int i = 0; i < 7; ++i) {
      const int x = box.left + 3 + i;
      // The columns start at 6, 7, 8 below the box's top and then climb through 7, 6, 5 to 4; each
      // is three pixels high.
      const int y = i < 3 ? box.top + 6 + i : box.top + 8 - (i - 2);
      FillSolid(dc, {x, y, x + 1, y + 3}, mark);
    }
  }
  DrawItemText(dc, item, kBoxSize + 4, text, enabled, focused, font);
}

void DrawRadioButton(HDC dc, const RECT& item, const std::string& text, bool checked, bool enabled, bool focused,
                     HFONT font, COLORREF background) {
  FillSolid(dc, item, background);
  const int size = 12;
  const int top = item.top + (item.bottom - item.top - size) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, BorderColor);
  HBRUSH fill = CreateSolidBrush(enabled ? RGB(0xFF, 0xFF, 0xFF) : background);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  // Ellipse leaves out the right and bottom edges it is given, so size + 1 makes the circle as
  // wide as a check box.
  Ellipse(dc, item.left, top, item.left + size + 1, top + size + 1);
  if (checked) {
    HBRUSH dot = CreateSolidBrush(enabled ? RGB(0, 0, 0) : BorderColor);
    HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
    SelectObject(dc, dot);
    SelectObject(dc, none);
    Ellipse(dc, item.left + 4, top + 4, item.left + 10, top + 10);
    // A brush still selected cannot be deleted, so the fill brush takes the dot's place first.
    SelectObject(dc, fill);
    DeleteObject(dot);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(fill);
  DrawItemText(dc, item, kBoxSize + 4, text, enabled, focused, font);
}

void DrawArrow(HDC dc, int cx, int cy, bool up, COLORREF color) {
  for (int row = 0; row < 3; ++row) {
    // Row 0 is the tip, one pixel wide; the next rows are 3 and 5 wide. Pointing up, the tip lies
    // at cy - 1 and the base at cy + 1; pointing down, the other way round.
    const int y = up ? cy - 1 + row : cy + 1 - row;
    FillSolid(dc, {cx - row, y, cx + row + 1, y + 1}, color);
  }
}

}  // namespace imagesaver::flat
