#pragma once
// Caption text in native builds: FreeType draws, fontconfig finds the face.
// A face that is not installed falls back to the system's sans-serif face;
// bold and italic are synthesised when the face has no such style.
#include <memory>
#include <string>

#include "host/Text.h"

namespace imagesaver::posix {

class FreeTypeTextRenderer : public ITextRenderer {
 public:
  // dpi: the screen resolution that turns point sizes into pixels.
  explicit FreeTypeTextRenderer(int dpi = 96);
  ~FreeTypeTextRenderer() override;
  FreeTypeTextRenderer(const FreeTypeTextRenderer&) = delete;
  FreeTypeTextRenderer& operator=(const FreeTypeTextRenderer&) = delete;

  TextExtent Measure(const TFont& font, const std::string& text) override;
  void Draw(TBitmap& target, int x, int y, const TFont& font, const std::string& text) override;

  // The font file a font resolves to (empty when no face could be loaded).
  std::string FaceFile(const TFont& font);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace imagesaver::posix
