#pragma once
// Caption text through GDI: the font as the system makes it, drawn with a
// transparent background onto the core's bitmaps.
#include "host/Text.h"

namespace imagesaver::win32 {

class Win32TextRenderer : public ITextRenderer {
 public:
  TextExtent Measure(const TFont& font, const std::string& text) override;
  void Draw(TBitmap& target, int x, int y, const TFont& font, const std::string& text) override;
};

}  // namespace imagesaver::win32
