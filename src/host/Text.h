#pragma once
// Caption text: a font description and the host's way to measure and draw
// text onto a 24-bit bitmap (GDI on Windows, FreeType with fontconfig in
// native builds, fixed metrics in unit tests).
#include <string>

#include "graphics/Bitmap.h"

namespace imagesaver {

struct TFont {
  std::string Name = "Arial";  // face name
  int Size = 10;               // points, at the screen's resolution
  TColor Color = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  friend bool operator==(const TFont&, const TFont&) = default;
};

struct TextExtent {
  int cx = 0, cy = 0;
};

class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  virtual TextExtent Measure(const TFont& font, const std::string& text) = 0;
  // Draws text with its cell's top-left at (x, y), transparent background,
  // clipped to the bitmap.
  virtual void Draw(TBitmap& target, int x, int y, const TFont& font, const std::string& text) = 0;
};

}  // namespace imagesaver
