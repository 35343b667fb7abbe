/*
 * Builds small GIF files in memory, decodes them and compares the pixels with colours worked out
 * from the same palette and index function. Frame fills a frame's indices, usually from Pattern,
 * and EncodeGif turns the specification into bytes for DecodeGif. The later tests feed it damaged,
 * empty or oversized files and expect a PictureError.
 */
#include <gtest/gtest.h>

#include "Daskelscreen/GifDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

const std::vector<TColor> kPalette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
// This colour is not in kPalette, so a background pixel cannot be mistaken for a drawn one.
constexpr TColor kBack = RGB(12, 34, 56);

// The index function gets coordinates relative to the frame's own corner, not to the screen.
GifFrame Frame(int left, int top, int w, int h, std::function<int(int, int)> index) {
  GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.indices.push_back(static_cast<std::uint8_t>(index(x, y)));
  return f;
}

// Neighbouring pixels differ in both directions: row 0 begins 0, 1, 2, 3 and row 1 begins 2, 3, 0,
// 1.
int Pattern(int x, int y) { return (x + 2 * y) % 4; }

TEST(GifDecoder, ReadsTheFirstFrameOnItsScreen) {
  for (bool interlaced : {false, true}) {
    // Interlaced, 19 rows are stored in four passes of 3, 2, 5 and 9 rows, so the passes differ in
    // length.
    GifSpec s{6, 19, kPalette, {Frame(0, 0, 6, 19, Pattern)}};
    s.frames[0].interlaced = interlaced;
    const TBitmap b = DecodeGif(EncodeGif(s), kBack);
    ASSERT_EQ(b.Width(), 6);
    ASSERT_EQ(b.Height(), 19);
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(b.Pixel(x, y), kPalette[Pattern(x, y)]) << interlaced << " " << x << "," << y;
  }
}

TEST(GifDecoder, FlattensTransparencyAndUncoveredScreenOntoTheBackground) {
  // A 4x3 image with index 3 transparent, at (2, 1) of an 8x5 screen.
  GifSpec s{8, 5, kPalette, {Frame(2, 1, 4, 3, Pattern)}};
  s.frames[0].transparent = 3;
  const TBitmap b = DecodeGif(EncodeGif(s), kBack);
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      const int index = inside ? Pattern(x - 2, y - 1) : -1;
      // The -1 never reaches the palette, as the test for outside comes first. Screen pixel (2, 1)
      // is Pattern(0, 0) = 0, red; (3, 2) is Pattern(1, 1) = 3, transparent.
      const TColor expected = (!inside || index == 3) ? kBack : kPalette[index];
      EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
}

TEST(GifDecoder, ShowsOnlyTheFirstFrameWithItsOwnPalette) {
  GifSpec s{4, 4, kPalette, {Frame(0, 0, 4, 4, [](int, int) { return 1; }), Frame(0, 0, 4, 4, [](int, int) { return 2; })}};
  // Index 1 is green in the shared palette and (4, 5, 6) in this one, and the second frame would
  // give blue, so each mix-up shows as a different colour.
  s.frames[0].localPalette = {RGB(1, 2, 3), RGB(4, 5, 6)};
  const TBitmap b = DecodeGif(EncodeGif(s), kBack);
  EXPECT_EQ(b.Pixel(0, 0), RGB(4, 5, 6));
  EXPECT_EQ(b.Pixel(3, 3), RGB(4, 5, 6));
}

TEST(GifDecoder, GrowsAScreenTooSmallForItsImage) {
  // The image ends at 1 + 3 = 4 across and 1 + 2 = 3 down, which becomes the size of the bitmap.
  GifSpec s{2, 2, kPalette, {Frame(1, 1, 3, 2, [](int, int) { return 2; })}};
  const TBitmap b = DecodeGif(EncodeGif(s), kBack);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Pixel(0, 0), kBack);
  EXPECT_EQ(b.Pixel(3, 2), kPalette[2]);
}

TEST(GifDecoder, RefusesFilesWithoutAUsableImage) {
  const std::string good = EncodeGif({5, 5, kPalette, {Frame(0, 0, 5, 5, Pattern)}});
  // The whole file must decode first, or the failures of its cut copies below would prove nothing.
  ASSERT_NO_THROW(DecodeGif(good, kBack));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero bytes", ""},
      {"no image", EncodeGif({5, 5, kPalette, {}})},
      {"no colour table", EncodeGif({5, 5, {}, {Frame(0, 0, 5, 5, Pattern)}})},
      {"a bitmap file", std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14)},
      {"a JPEG file", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
  };
  for (const Case& c : cases) EXPECT_THROW(DecodeGif(c.bytes, kBack), PictureError) << c.name;
  // The longest cut lacks two bytes; a file missing only its last byte is left out of the claim.
  for (std::size_t n = 0; n + 1 < good.size(); ++n)
    EXPECT_THROW(DecodeGif(good.substr(0, n), kBack), PictureError) << n << " of " << good.size() << " bytes";
}

TEST(GifDecoder, RefusesHugeScreensBeforeAllocating) {
  // A tiny image on a screen declared 30000 x 30000 (2.7 GB decoded).
  const std::string file = EncodeGif({30000, 30000, kPalette, {Frame(0, 0, 2, 2, Pattern)}});
  EXPECT_THROW(DecodeGif(file, kBack), PictureError);
  // A frame claiming that size on a small screen.
  std::string framed = EncodeGif({4, 4, kPalette, {Frame(0, 0, 4, 4, Pattern)}});
  // The comma is the byte that opens an image descriptor. The search relies on no earlier byte
  // having that value; the palette here holds only 0 and 255.
  const std::size_t descriptor = framed.find(',');
  ASSERT_NE(descriptor, std::string::npos);
  // After the comma come left and top, two bytes each, so width starts at 5 and height at 7, low
  // byte first: 30000 is 0x7530, stored as 0x30, 0x75.
  framed[descriptor + 5] = static_cast<char>(30000 & 0xFF);
  framed[descriptor + 6] = static_cast<char>(30000 >> 8);
  framed[descriptor + 7] = static_cast<char>(30000 & 0xFF);
  framed[descriptor + 8] = static_cast<char>(30000 >> 8);
  EXPECT_THROW(DecodeGif(framed, kBack), PictureError);
}

}  // namespace
