/*
 * Measures and draws a line of text glyph by glyph and blends it into a bitmap. Each public call
 * takes the mutex, has Resolve find or load the face, and works on that cached face. Faces are
 * shared between font sizes, so SetSize must run before glyphs are loaded. Measure and Draw decode
 * the text and round the advances in the same way, which keeps the measured width in step with the
 * drawn one.
 */
#include "platform/posix/FreeTypeText.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace imagesaver::posix {
namespace {

// UTF-8 to code points; a byte that does not start a valid sequence stands
// for itself (so Latin-1 captions still show).
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes: 0 for ASCII, -1 for a byte that cannot start a sequence.
    // Both take the else branch below and are stored as they are.
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the string fails here, before its missing bytes are read.
    // C3 A9 passes and gives (3 << 6) | 0x29 = 0xE9.
    bool ok = n > 0 && i + n < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      ok = (d >> 6) == 2;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (ok) {
      out.push_back(cp);
      i += n + 1;
    } else {
      out.push_back(c);
      // Only the one byte is consumed, so the bytes after it are tried again as starts of their
      // own.
      ++i;
    }
  }
  return out;
}

// Rounds to the nearest pixel, with 72 points to the inch: 11 points at 96 dpi give (1056 + 36) /
// 72 = 15. The sign of the size is dropped, and a size of 0 counts as 1 point.
int PixelsPerEm(const TFont& font, int dpi) {
  const int points = std::max(1, std::abs(font.Size));
  return std::max(1, (points * dpi + 36) / 72);
}

}  // namespace

struct FreeTypeTextRenderer::Impl {
  // A null face records that nothing could be loaded for the font; callers must test for it before
  // SetSize or Load.
  struct Face {
    FT_Face face = nullptr;
    bool fakeBold = false, fakeItalic = false;
    std::string file;
  };

  int dpi;
  FT_Library library = nullptr;
  // Keyed by name, bold and italic. The size is left out because it is set anew on each call.
  std::map<std::tuple<std::string, bool, bool>, Face> faces;
  // Guards the map and also the faces themselves, whose current size and glyph slot change with
  // each use.
  std::mutex mutex;

  explicit Impl(int d) : dpi(d) {
    if (FT_Init_FreeType(&library)) throw std::runtime_error("FreeType did not start");
  }
  ~Impl() {
    // The faces go first: FT_Done_FreeType destroys those still open, and their handles would then
    // be dead.
    for (auto& [key, f] : faces)
      if (f.face) FT_Done_Face(f.face);
    FT_Done_FreeType(library);
  }

  // The best installed match for a family and style, or nothing when the
  // family is not installed under that name.
  static FcPattern* Match(const std::string& family, bool bold, bool italic) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions to be made before FcFontMatch.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    // The match is a pattern of its own, which the caller must destroy.
    return m;
  }

  // FcFontMatch returns the nearest font even when the family is missing, so the name has to be
  // checked. A font may carry several family names, and a match with one of them is enough.
  static bool FamilyIs(FcPattern* m, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
  }

  // Looks in the cache first, then asks fontconfig for the family and, failing that, for
  // sans-serif. The returned reference stays valid as more fonts are added, since map entries do
  // not move.
  Face& Resolve(const TFont& font) {
    const auto key = std::make_tuple(font.Name, font.Bold, font.Italic);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    Face f;
    FcPattern* m = Match(font.Name, font.Bold, font.Italic);
    if (m && !FamilyIs(m, font.Name)) {
      FcPatternDestroy(m);
      m = Match("sans-serif", font.Bold, font.Italic);
    }
    if (m) {
      FcChar8* file = nullptr;
      // These values stand when the pattern lacks a property, so a bold or italic request is then
      // synthesised.
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
          FT_New_Face(library, reinterpret_cast<const char*>(file), index, &f.face) == 0) {
        f.file = reinterpret_cast<const char*>(file);
        // A demi-bold or heavier match counts as bold already; emboldening it again would make it
        // too thick.
        f.fakeBold = font.Bold && weight < FC_WEIGHT_DEMIBOLD;
        f.fakeItalic = font.Italic && slant == FC_SLANT_ROMAN;
      } else {
        f.face = nullptr;
      }
      FcPatternDestroy(m);
    }
    // Failures are stored too, so a font that cannot be loaded is not searched for again at every
    // call.
    return faces.emplace(key, f).first->second;
  }

  struct Metrics {
    int ascent = 0, descent = 0;
  };

  // FreeType gives these in 64ths of a pixel, with the descender negative below the baseline. Both
  // are rounded up so that the line box does not cut glyphs: 912 gives 975 >> 6 = 15, and -200
  // gives 263 >> 6 = 4.
  Metrics SetSize(Face& f, const TFont& font) {
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(PixelsPerEm(font, dpi)));
    const FT_Size_Metrics& m = f.face->size->metrics;
    return {static_cast<int>((m.ascender + 63) >> 6), static_cast<int>((-m.descender + 63) >> 6)};
  }

  // Loads one glyph (styled as the font asks) into the face's slot.
  bool Load(Face& f, char32_t cp, bool render) {
    if (FT_Load_Char(f.face, cp, FT_LOAD_DEFAULT)) return false;
    // The styling works on the outline and so comes before rendering. Emboldening also widens the
    // advance, which is why it is done when only measuring.
    if (f.fakeBold) FT_GlyphSlot_Embolden(f.face->glyph);
    if (f.fakeItalic) FT_GlyphSlot_Oblique(f.face->glyph);
    if (render && FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL)) return false;
    return true;
  }

  int Advance(Face& f, const std::vector<char32_t>& text) {
    long width = 0;
    // Each advance is rounded to whole pixels by itself, as Draw does with its pen; rounding only
    // the sum could give another width.
    for (char32_t cp : text)
      if (Load(f, cp, false)) width += (f.face->glyph->advance.x + 32) >> 6;
    return static_cast<int>(width);
  }
};

FreeTypeTextRenderer::FreeTypeTextRenderer(int dpi) : impl_(std::make_unique<Impl>(dpi)) {}
FreeTypeTextRenderer::~FreeTypeTextRenderer() = default;

std::string FreeTypeTextRenderer::FaceFile(const TFont& font) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Resolve(font).file;
}

TextExtent FreeTypeTextRenderer::Measure(const TFont& font, const std::string& text) {
  std::lock_guard lock(impl_->mutex);
  Impl::Face& f = impl_->Resolve(font);
  if (!f.face) return {};
  const Impl::Metrics m = impl_->SetSize(f, font);
  return {impl_->Advance(f, CodePoints(text)), m.ascent + m.descent};
}

void FreeTypeTextRenderer::Draw(TBitmap& target, int x, int y, const TFont& font,
                                const std::string& text) {
  std::lock_guard lock(impl_->mutex);
  Impl::Face& f = impl_->Resolve(font);
  if (!f.face || target.Empty()) return;
  const Impl::Metrics m = impl_->SetSize(f, font);
  const std::vector<char32_t> cps = CodePoints(text);
  // In the byte order of the bitmap's pixels: blue, green, red.
  const std::uint8_t colour[3] = {BlueOf(font.Color), GreenOf(font.Color), RedOf(font.Color)};
  auto blend = [&](long px, long py, unsigned alpha) {
    // Clips each pixel, so glyphs and lines may hang over any edge of the bitmap.
    if (alpha == 0 || px < 0 || py < 0 || px >= target.Width() || py >= target.Height()) return;
    std::uint8_t* d = target.Row(static_cast<int>(py)) + 3 * px;
    // A rounded mix of old and new: 200 under colour 0 at alpha 128 becomes (200 * 127 + 127) /
    // 255 = 100.
    for (int i = 0; i < 3; ++i)
      d[i] = static_cast<std::uint8_t>((d[i] * (255 - alpha) + colour[i] * alpha + 127) / 255);
  };

  // The caller's y is the top of the line, while glyphs are placed from the baseline.
  const long baseline = static_cast<long>(y) + m.ascent;
  long pen = x;
  for (char32_t cp : cps) {
    if (!impl_->Load(f, cp, true)) continue;
    const FT_GlyphSlot g = f.face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const long left = pen + g->bitmap_left, top = baseline - g->bitmap_top;
    // Skip glyphs wholly off the bitmap without walking their pixels.
    if (left < target.Width() && top < target.Height() && left + static_cast<long>(bm.width) > 0 &&
        top + static_cast<long>(bm.rows) > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned r = 0; r < bm.rows; ++r) {
        // Rows are pitch bytes apart, which need not equal the width.
        const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) blend(left + c, top + r, row[c]);
      }
    }
    pen += (g->advance.x + 32) >> 6;
  }

  // Underline and strike-out run under the whole advance of the text.
  const long width = pen - x;
  auto line = [&](long top, long thickness) {
    for (long ly = top; ly < top + std::max(1L, thickness); ++ly)
      for (long lx = x; lx < x + width; ++lx) blend(lx, ly, 255);
  };
  // Turns the font's design units into 64ths of a pixel at the present size.
  const FT_Fixed yScale = f.face->size->metrics.y_scale;
  if (font.Underline) {
    // Positions count upwards from the baseline. An underline normally has a negative one, so
    // subtracting it moves the line down.
    const long position = FT_MulFix(f.face->underline_position, yScale) >> 6;
    const long thickness = (FT_MulFix(f.face->underline_thickness, yScale) + 32) >> 6;
    line(baseline - position, thickness);
  }
  if (font.StrikeOut) {
    long position = m.ascent / 3, thickness = std::max(1, m.ascent / 12);
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
      position = FT_MulFix(os2->yStrikeoutPosition, yScale) >> 6;
      thickness = (FT_MulFix(os2->yStrikeoutSize, yScale) + 32) >> 6;
    }
    line(baseline - position, thickness);
  }
}

}  // namespace imagesaver::posix
