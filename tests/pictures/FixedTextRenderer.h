#pragma once
// Caption text with fixed metrics, for tests that need exact text sizes:
// every character is Size pixels wide and the text 2 * Size high. Drawing
// fills the text's cell with the font colour and remembers where it went.
#include <string>
#include <vector>

#include "host/Text.h"

namespace imagesaver::fixtures {

class FixedTextRenderer : public ITextRenderer {
 public:
  struct Call {
    int x, y;
    std::string text;
  };

  TextExtent Measure(const TFont& font, const std::string& text) override {
    return {static_cast<int>(text.size()) * font.Size, 2 * font.Size};
  }
  void Draw(TBitmap& target, int x, int y, const TFont& font, const std::string& text) override {
    const TextExtent e = Measure(font, text);
    target.Fill(Rect(x, y, x + e.cx, y + e.cy), font.Color);
    calls.push_back({x, y, text});
  }

  std::vector<Call> calls;
};

}  // namespace imagesaver::fixtures
