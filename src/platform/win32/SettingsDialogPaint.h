#pragma once
// Drawing for the settings dialog: its frame picture and the flat look of
// its group boxes, check boxes, radio buttons, drop-down and spin edits
// (thin grey borders, no 3-D edges).
#include <windows.h>

#include <string>

namespace imagesaver::flat {

inline constexpr COLORREF BorderColor = RGB(0x8F, 0x8F, 0x8F);

// The picture that covers the dialog: light grey, a darker bar across the
// top with a small box at its left end, a darker strip down the left edge.
HBITMAP MakeFramePicture(HDC reference, int width, int height);
// Where the top bar ends, so that text placed in it can be checked.
inline constexpr int FrameBarHeight = 28;
inline constexpr int FrameStripWidth = 20;

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void DrawFrame(HDC dc, const RECT& rect, COLORREF color);
void DrawGroupBox(HDC dc, const RECT& box, const std::string& caption, HFONT font, COLORREF background);
void DrawCheckBox(HDC dc, const RECT& item, const std::string& text, bool checked, bool enabled, bool focused,
                  HFONT font, COLORREF background);
void DrawRadioButton(HDC dc, const RECT& item, const std::string& text, bool checked, bool enabled, bool focused,
                     HFONT font, COLORREF background);
// A small solid triangle pointing up or down, centred on (cx, cy).
void DrawArrow(HDC dc, int cx, int cy, bool up, COLORREF color);

}  // namespace imagesaver::flat
