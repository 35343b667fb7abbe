// PNG, WebP and HEIC: what each decoder makes of the files its library
// writes, and how all three refuse damaged and oversized files.
#include <gtest/gtest.h>

#include <webp/decode.h>
#include <webp/demux.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>

#include "Daskelscreen/HeifDecoder.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/PictureFormats.h"
#include "Daskelscreen/PngDecoder.h"
#include "Daskelscreen/WebpDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// The three channels differ, so a decoder that mixed up red and blue would show it even where only
// the background is visible.
constexpr TColor kBack = RGB(12, 34, 56);

// Every pixel's colour, from the levels a sample of the given depth can hold.
TBitmap Levels(int w, int h, int depth, bool grey) {
  // A TBitmap sample has eight bits, so 16-bit files are also filled from 256 levels. Lower depths
  // use just the levels they can store exactly: depth 2 has top = 3 and gives 0, 85, 170 and 255,
  // which is why the PNG tests can ask for equal pixels.
  const int top = (1 << std::min(depth, 8)) - 1;
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The remainder wraps k into 0..top before scaling, so any sum of coordinates is allowed. At
      // depth 2, k = 5 becomes 1 and then 1 * 255 / 3 = 85.
      auto level = [&](int k) { return (k % (top + 1)) * 255 / top; };
      const int g = level(x + 3 * y);
      b.SetPixel(x, y, grey ? RGB(g, g, g) : RGB(level(x * 7 + y), g, level(y * 5 + 2 * x)));
    }
  return b;
}

// A palette picture: at most 2^depth colours.
TBitmap FewColours(int w, int h, int depth) {
  // Depth 1 gives two colours, depth 2 four, and deeper palettes stop at five. With k at most 4
  // the channels stay within a byte without clamping: 160, 135 and 280 & 0xFF = 24. The colours
  // all differ, so a colour is enough to find its palette entry again.
  const int n = std::min(1 << depth, 5);
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = (x + 2 * y) % n;
      b.SetPixel(x, y, RGB(40 * k, 255 - 30 * k, (70 * k) & 0xFF));
    }
  return b;
}

// Values run row by row. Column 0 is fully transparent and column 1 fully opaque, so each row
// tests both ends of the range; the rest vary and wrap at 256, as x = 7, y = 0 does with 259,
// giving 3.
std::vector<std::uint8_t> AlphaRamp(int w, int h) {
  std::vector<std::uint8_t> a;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.push_back(static_cast<std::uint8_t>(x == 0 ? 0 : x == 1 ? 255 : (x * 37 + y * 11) & 0xFF));
  return a;
}

// Adding 127 before the division rounds to the nearest level. A sample of 255 at alpha 128 over 12
// gives (32640 + 1524 + 127) / 255 = 134. Alpha 0 yields exactly the background and alpha 255
// exactly the colour. Tests compare decoded pixels with this result for equality, so the rounding
// here and in the decoders must stay the same.
TColor Over(TColor c, unsigned a, TColor back) {
  auto mix = [&](unsigned v, unsigned b) { return static_cast<int>((v * a + b * (255 - a) + 127) / 255); };
  return RGB(mix(RedOf(c), RedOf(back)), mix(GreenOf(c), GreenOf(back)), mix(BlueOf(c), BlueOf(back)));
}

// The size of a sets the loops, so b must be at least as large; callers check the decoded size
// first. Only width * 3 bytes of a row are compared, which leaves out any padding after them.
int WorstDifference(const TBitmap& a, const TBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) worst = std::max(worst, std::abs(a.Row(y)[x] - b.Row(y)[x]));
  return worst;
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores. colorType is the number PNG itself uses: 0 grey, 2 RGB, 3 palette, 4 grey with
// alpha, 6 RGB with alpha.
struct PngCase {
  const char* name;
  int colorType, bitDepth;
  bool interlaced, alpha;
};

class PngLayouts : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngLayouts, DecodeToTheirPixelsOverTheBackground) {
  const PngCase& c = GetParam();
  const int w = 13, h = 11;  // not a multiple of any Adam7 pass
  const TBitmap picture = c.colorType == 3 ? FewColours(w, h, c.bitDepth)
                                           : Levels(w, h, c.bitDepth, c.colorType == 0 || c.colorType == 4);
  PngOptions o{c.colorType, c.bitDepth, c.interlaced, {}};
  // Palette files carry alpha per entry, the others per pixel. The three values cover the first
  // three entries only, leaving the fourth and fifth colours without one.
  if (c.alpha) o.alpha = c.colorType == 3 ? std::vector<std::uint8_t>{0, 255, 128} : AlphaRamp(w, h);
  const TBitmap b = DecodePng(EncodePng(picture, o), kBack);
  ASSERT_EQ(b.Width(), w);
  ASSERT_EQ(b.Height(), h);
  // The palette is rebuilt here in the order in which colours first appear, row by row. Alpha
  // belongs to an entry and not to a colour, so the expected values hold only if EncodePng numbers
  // its entries in the same order.
  std::vector<TColor> palette;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor p = picture.Pixel(x, y);
      if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
      unsigned a = 255;
      if (c.alpha && c.colorType == 3) {
        const std::size_t entry = std::find(palette.begin(), palette.end(), p) - palette.begin();
        // An entry past the end of the alpha list counts as opaque, as PNG defines it for a short
        // transparency table.
        a = entry < o.alpha.size() ? o.alpha[entry] : 255;
      } else if (c.alpha) {
        a = o.alpha[static_cast<std::size_t>(y) * w + x];
      }
      // PNG is lossless, so no tolerance is allowed. The assertion ends the test at the first
      // wrong pixel and so avoids up to 143 reports for one fault.
      ASSERT_EQ(b.Pixel(x, y), Over(p, a, kBack)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PngLayouts,
    ::testing::Values(PngCase{"grey1", 0, 1, false, false}, PngCase{"grey2_interlaced", 0, 2, true, false},
                      PngCase{"grey4", 0, 4, false, false}, PngCase{"grey8_interlaced", 0, 8, true, false},
                      PngCase{"grey16", 0, 16, false, false}, PngCase{"rgb8", 2, 8, false, false},
                      PngCase{"rgb8_interlaced", 2, 8, true, false}, PngCase{"rgb16", 2, 16, false, false},
                      PngCase{"palette1", 3, 1, false, false}, PngCase{"palette2", 3, 2, false, false},
                      PngCase{"palette4_interlaced", 3, 4, true, false},
                      PngCase{"palette8_transparent", 3, 8, false, true},
                      PngCase{"grey_alpha8", 4, 8, false, true}, PngCase{"grey_alpha16", 4, 16, true, true},
                      PngCase{"rgba8", 6, 8, false, true}, PngCase{"rgba8_interlaced", 6, 8, true, true},
                      PngCase{"rgba16", 6, 16, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebpDecoder, LosslessFilesComeBackExactlyAndLossyOnesClose) {
  const TBitmap picture = PhotoLike(37, 23, 4);
  EXPECT_TRUE(DecodeWebp(EncodeWebp(picture, {.lossless = true}), kBack).SamePixels(picture));
  const TBitmap lossy = DecodeWebp(EncodeWebp(picture, {.quality = 95}), kBack);
  ASSERT_EQ(lossy.Width(), 37);
  ASSERT_EQ(lossy.Height(), 23);
  EXPECT_LE(WorstDifference(lossy, picture), 40);
}

TEST(WebpDecoder, DrawsAlphaOverTheBackground) {
  const TBitmap picture = Levels(9, 7, 8, false);
  const std::vector<std::uint8_t> alpha = AlphaRamp(9, 7);
  const TBitmap b = DecodeWebp(EncodeWebp(picture, {.lossless = true, .alpha = alpha}), kBack);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const unsigned a = alpha[static_cast<std::size_t>(y) * 9 + x];
      // Lossless WebP may change the colour under a fully transparent pixel.
      if (a == 0) EXPECT_EQ(b.Pixel(x, y), kBack) << x << "," << y;
      else EXPECT_EQ(b.Pixel(x, y), Over(picture.Pixel(x, y), a, kBack)) << x << "," << y;
    }
}

TEST(WebpDecoder, AnAnimationShowsItsFirstFrame) {
  const TBitmap first = Quadrants(16, 12, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0));
  // This frame differs from the first in every quadrant, so drawing it instead would fail the
  // comparison.
  const TBitmap second = Quadrants(16, 12, RGB(0, 0, 0), RGB(9, 9, 9), RGB(99, 99, 99), RGB(200, 200, 200));
  const TBitmap b = DecodeWebp(EncodeWebp(first, {.lossless = true, .laterFrames = {second, first}}), kBack);
  EXPECT_TRUE(b.SamePixels(first));
}

// What the library makes of the whole file at once, over the background:
// the picture, or an animation's first frame on its canvas.
TBitmap LibraryWholeDecode(const std::string& file) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
  int w = 0, h = 0;
  std::uint8_t* bgra = nullptr;
  WebPAnimDecoder* animation = nullptr;
  WebPBitstreamFeatures features;
  EXPECT_EQ(WebPGetFeatures(data, file.size(), &features), VP8_STATUS_OK);
  if (features.has_animation) {
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // This matches the byte order of WebPDecodeBGRA in the other branch, so that one loop can
    // flatten both results.
    options.color_mode = MODE_BGRA;
    const WebPData bytes{data, file.size()};
    animation = WebPAnimDecoderNew(&bytes, &options);
    WebPAnimInfo info;
    int timestamp = 0;
    EXPECT_TRUE(animation && WebPAnimDecoderGetInfo(animation, &info) &&
                WebPAnimDecoderGetNext(animation, &bgra, &timestamp));
    w = static_cast<int>(info.canvas_width);
    h = static_cast<int>(info.canvas_height);
  } else {
    bgra = WebPDecodeBGRA(data, file.size(), &w, &h);
  }
  TBitmap b(w, h);
  for (int y = 0; bgra && y < h; ++y) FlattenAlphaRow(bgra + static_cast<std::size_t>(w) * 4 * y, b.Row(y), w, kBack);
  // An animation's pixels belong to its decoder and vanish with it, while those from
  // WebPDecodeBGRA must be freed by the caller. Both have to stay alive until the rows above are
  // flattened.
  if (animation) WebPAnimDecoderDelete(animation);
  else WebPFree(bgra);
  return b;
}

// Handed to the library a piece at a time (so that the decode can be
// stopped), the file decodes exactly as the library decodes it whole.
TEST(WebpDecoder, DecodesPieceByPieceExactlyAsTheLibraryDoesWhole) {
  const TBitmap photo = PhotoLike(300, 200, 9);
  std::vector<std::uint8_t> alpha;
  // The first five columns of each row are fully transparent; elsewhere the value changes from
  // pixel to pixel and wraps at 256.
  for (int i = 0; i < 300 * 200; ++i) alpha.push_back(static_cast<std::uint8_t>(i % 300 < 5 ? 0 : i * 13));
  const struct {
    const char* name;
    std::string file;
  } files[] = {{"lossy", EncodeWebp(photo)},
               {"lossless", EncodeWebp(photo, {.lossless = true})},
               {"lossy_alpha", EncodeWebp(photo, {.alpha = alpha})},
               {"lossless_alpha", EncodeWebp(photo, {.lossless = true, .alpha = alpha})},
               {"animation_lossy_alpha", EncodeWebp(photo, {.alpha = alpha, .laterFrames = {PhotoLike(300, 200, 1)}})}};
  for (const auto& f : files) {
    EXPECT_GT(f.file.size(), 2048u) << f.name;  // more than one piece
    const TBitmap whole = LibraryWholeDecode(f.file);
    ASSERT_FALSE(whole.Empty()) << f.name;
    EXPECT_TRUE(DecodeWebp(f.file, kBack).SamePixels(whole)) << f.name;
  }
}

TEST(HeifDecoder, ShowsThePrimaryImageTurnedAndMirroredAsStored) {
  // Quadrants tell every turn and mirror apart.
  const TBitmap stored = Quadrants(64, 32, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const TBitmap b = DecodeHeif(EncodeHeif(stored, {.quality = 95, .orientation = orientation}), kBack);
    // Orientations 5 to 8 exchange the sides, so 64 x 32 comes out as 32 x 64. The samples below
    // lie at 4, 12, 20, 28 and so on, which keeps them about four pixels from the quadrant edges
    // at 16 and 32.
    const TBitmap expected = ApplyOrientation(stored, orientation);
    ASSERT_EQ(b.Width(), expected.Width()) << orientation;
    ASSERT_EQ(b.Height(), expected.Height()) << orientation;
    // Away from the quadrants' edges the colours survive the lossy coding.
    for (int y = 4; y < b.Height(); y += 8)
      for (int x = 4; x < b.Width(); x += 8) {
        const TColor e = expected.Pixel(x, y), got = b.Pixel(x, y);
        EXPECT_NEAR(RedOf(got), RedOf(e), 24) << orientation << " " << x << "," << y;
        EXPECT_NEAR(GreenOf(got), GreenOf(e), 24) << orientation << " " << x << "," << y;
        EXPECT_NEAR(BlueOf(got), BlueOf(e), 24) << orientation << " " << x << "," << y;
      }
  }
}

// The chunk whose type is at 'at' gets a new checksum after its data changed.
void FixPngCrc(std::string& png, std::size_t typeAt, std::size_t length) {
  const auto* p = reinterpret_cast<const Bytef*>(png.data() + typeAt);
  // A PNG checksum covers the four type bytes and the data but not the length field before them,
  // hence length + 4. It is stored right after the data, highest byte first.
  const uLong crc = crc32(0, p, static_cast<uInt>(length + 4));
  for (int i = 0; i < 4; ++i) png[typeAt + 4 + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
}

std::string PngClaiming(int w, int h, int colorType = 2) {
  const std::vector<std::uint8_t> alpha(colorType == 6 ? 64 : 0, 200);
  std::string png = EncodePng(PhotoLike(8, 8, 1), {.colorType = colorType, .alpha = alpha});
  // The header chunk's data begins at byte 16, after the 8-byte signature, the length and the type
  // at 12; width comes first, then height. The pixel data still belongs to an 8 x 8 picture.
  // Without the new checksum the file would be refused for that and the claimed size would never
  // be tested.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>((static_cast<unsigned>(w) >> (24 - 8 * i)) & 0xFF);
    png[20 + i] = static_cast<char>((static_cast<unsigned>(h) >> (24 - 8 * i)) & 0xFF);
  }
  FixPngCrc(png, 12, 13);
  return png;
}

// A lossless file whose entropy-coded image data is overwritten.
std::string BrokenVp8l() {
  std::string webp = EncodeWebp(PhotoLike(64, 64, 2), {.lossless = true});
  EXPECT_EQ(webp.substr(12, 4), "VP8L");
  // Starting at byte 30 leaves the container header and the size fields of the image intact, so
  // the damage is met in the image data itself. The exclusive or flips all eight bits, so each
  // byte touched really changes.
  for (std::size_t i = 30; i < webp.size(); i += 3) webp[i] = static_cast<char>(0xFF ^ webp[i]);
  return webp;
}

// The primary item box renamed, so the file names no primary image.
std::string HeifWithoutPrimary() {
  std::string heif = EncodeHeif(PhotoLike(32, 32, 3));
  const auto at = heif.find("pitm");
  EXPECT_NE(at, std::string::npos);
  // The new name has the same length, so box sizes and file offsets remain valid and the lost
  // primary image is the only defect.
  heif.replace(at, 4, "pitx");
  return heif;
}

std::string Half(const std::string& s) { return s.substr(0, s.size() / 2); }
std::string Scrambled(std::string s) {
  // The first third stays as it was, so the file is still recognised. Each byte touched is sure to
  // change, because s * 31 + 7 turns an even value odd and an odd one even: 0 becomes 7 and 1
  // becomes 38.
  for (std::size_t i = s.size() / 3; i < s.size(); i += 7) s[i] = static_cast<char>(s[i] * 31 + 7);
  return s;
}

struct BadCase {
  const char* name;
  // A function and not a string, so that the file is encoded when its test runs and not while the
  // tests are being registered.
  std::function<std::string()> file;
  TBitmap (*decode)(std::string_view, TColor);
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, AreRefusedWithAPictureError) {
  // Made outside EXPECT_THROW, so an error in building the file cannot pass for a refusal by the
  // decoder.
  const std::string file = GetParam().file();
  EXPECT_THROW(GetParam().decode(file, kBack), PictureError);
}

// Each of these files is encoded on first use and then shared by the cases that need it. They are
// const, and Half and Scrambled work on copies.
const std::string& SomePng() { static const std::string s = EncodePng(PhotoLike(40, 30, 5)); return s; }
const std::string& SomeWebp() { static const std::string s = EncodeWebp(PhotoLike(40, 30, 6)); return s; }
const std::string& SomeHeif() { static const std::string s = EncodeHeif(PhotoLike(40, 30, 7)); return s; }

INSTANTIATE_TEST_SUITE_P(
    NewFormats, BadFiles,
    ::testing::Values(
        BadCase{"png_empty", [] { return std::string(); }, DecodePng},
        BadCase{"png_truncated", [] { return Half(SomePng()); }, DecodePng},
        // Lossy streams may decode damaged data to wrong colours; PNG's checksums catch it.
        BadCase{"png_scrambled", [] { return Scrambled(SomePng()); }, DecodePng},
        BadCase{"png_100000_square", [] { return PngClaiming(100000, 100000); }, DecodePng},
        BadCase{"png_zero_wide", [] { return PngClaiming(0, 8); }, DecodePng},
        BadCase{"webp_empty", [] { return std::string(); }, DecodeWebp},
        BadCase{"webp_truncated", [] { return Half(SomeWebp()); }, DecodeWebp},
        BadCase{"webp_broken_vp8l", BrokenVp8l, DecodeWebp},
        BadCase{"webp_not_webp", [] { return SomePng(); }, DecodeWebp},
        BadCase{"heif_empty", [] { return std::string(); }, DecodeHeif},
        BadCase{"heif_truncated", [] { return Half(SomeHeif()); }, DecodeHeif},
        BadCase{"heif_no_primary", HeifWithoutPrimary, DecodeHeif},
        BadCase{"heif_not_heif", [] { return SomeWebp(); }, DecodeHeif}),
    [](const auto& info) { return std::string(info.param.name); });

// A lossless file with alpha whose header claims another size.
std::string WebpWithAlphaClaiming(int w, int h) {
  std::string webp = EncodeWebp(PhotoLike(8, 8, 2), {.lossless = true, .alpha = std::vector<std::uint8_t>(64, 200)});
  EXPECT_EQ(webp.substr(12, 4), "VP8L");
  // After the signature byte: width and height less one, 14 bits each, then
  // the alpha bit and a version of 0, least significant bit first.
  const std::uint32_t bits = static_cast<std::uint32_t>(w - 1) | static_cast<std::uint32_t>(h - 1) << 14 | 1u << 28;
  // For 9000 x 8000 the fields are 8999 and 7999, which together with the alpha bit make
  // 0x17CFE327, written as 27 E3 CF 17. Both sides must lie in 1..16384, or the height would run
  // into the alpha bit.
  for (int i = 0; i < 4; ++i) webp[21 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return webp;
}

// A file with alpha whose stated sizes (the grids' canvases and the
// pictures' spatial extents) all claim another size.
std::string HeifWithAlphaClaiming(int w, int h) {
  std::string heif = EncodeHeif(PhotoLike(24, 16, 3), {.alpha = std::vector<std::uint8_t>(24 * 16, 200)});
  const auto be = [](int v, int bytes) { return Be(static_cast<std::uint64_t>(v), bytes); };
  int patched = 0;
  for (std::size_t at = heif.find("ispe"); at != std::string::npos; at = heif.find("ispe", at + 4))
    if (heif.compare(at + 8, 8, be(24, 4) + be(16, 4)) == 0) {
      // The size follows the box type and four bytes of version and flags. Only extents of exactly
      // 24 x 16 are changed; those stating another size stay as they are.
      heif.replace(at + 8, 8, be(w, 4) + be(h, 4));
      ++patched;
    }
  // Each grid's data in the item data box: version, flags, rows and
  // columns less one, then the canvas in 16 bits.
  const std::size_t idat = heif.find("idat");
  EXPECT_NE(idat, std::string::npos);
  for (std::size_t at = idat + 4; heif.compare(at, 8, be(0, 4) + be(24, 2) + be(16, 2)) == 0; at += 8) {
    // Matching entries lie back to back, eight bytes each, and the loop ends at the first that
    // differs. The canvas has 16 bits a side, so w and h must stay below 65536. Equal lengths keep
    // all offsets in the file valid.
    heif.replace(at + 4, 4, be(w, 2) + be(h, 2));
    ++patched;
  }
  EXPECT_EQ(patched, 4);  // the picture's and its alpha's extents and canvases
  return heif;
}

struct OversizedCase {
  const char* name;
  std::function<std::string()> file;
  TBitmap (*decode)(std::string_view, TColor);
};

class OversizedWithAlpha : public ::testing::TestWithParam<OversizedCase> {};

// 9000 x 8000 takes 216 MB at three bytes a pixel, within the bound, but
// 288 MB at the four that a decoder holds alpha in: refused for its size
// before anything of that size exists.
TEST_P(OversizedWithAlpha, IsRefusedAtFourBytesAPixelBeforeAllocating) {
  const std::string file = GetParam().file();
  // The file is made before this, outside the limit, so only the decoder has to live within 64
  // MiB, far less than the 288 MB picture. The answer is 0 for a refusal that says "too large", 1
  // for a PictureError with other words and 2 if decoding succeeds, so the wording of the message
  // is part of what is tested.
  const int answer = InChildWithMemoryLimit(64 << 20, [&] {
    try {
      GetParam().decode(file, kBack);
    } catch (const PictureError& e) {
      return std::string(e.what()).find("too large") != std::string::npos ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(answer, 0);
}

INSTANTIATE_TEST_SUITE_P(
    NewFormats, OversizedWithAlpha,
    ::testing::Values(OversizedCase{"png", [] { return PngClaiming(9000, 8000, 6); }, DecodePng},
                      OversizedCase{"webp", [] { return WebpWithAlphaClaiming(9000, 8000); }, DecodeWebp},
                      OversizedCase{"heif", [] { return HeifWithAlphaClaiming(9000, 8000); }, DecodeHeif}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureFormats, ExtensionsChooseTheDecoderWhateverTheirCase) {
  struct Case {
    const char* file;
    const char* format;  // nullptr: unknown
  };
  // Besides mixed case, the list checks that a dot in a folder's name is not taken for an
  // extension and that a bare "png" without a dot names no format.
  for (const Case& c : {Case{"C:\\P\\a.jpg", "JPEG"}, Case{"a.JPEG", "JPEG"}, Case{"b.Gif", "GIF"},
                        Case{"c.bmp", "BMP"}, Case{"d.PNG", "PNG"}, Case{"e.webp", "WebP"},
                        Case{"f.HEIC", "HEIC"}, Case{"g.heif", "HEIC"}, Case{"i.avif", "AVIF"},
                        Case{"j.JXL", "JPEG XL"}, Case{"h.tif", nullptr},
                        Case{"C:\\x.png\\noext", nullptr}, Case{"png", nullptr}}) {
    const PictureFormat* f = FormatOfFile(c.file);
    EXPECT_EQ(f ? std::string(f->name) : std::string("unknown"), c.format ? c.format : "unknown") << c.file;
  }
}

TEST(PictureFormats, FoldersAreSearchedJpegGifBmpFirstThenTheNewerFormats) {
  std::vector<std::string> masks;
  for (const PictureFormat& f : PictureFormats())
    for (std::string_view m : f.folderMasks) masks.emplace_back(m);
  // The whole list is compared in order, so moving a format, or adding a mask to one, has to be
  // repeated here. A format may own several masks, as HEIC does, and they stay next to each other.
  EXPECT_EQ(masks, (std::vector<std::string>{"*.jpg", "*.gif", "*.bmp", "*.png", "*.webp", "*.heic", "*.heif",
                                              "*.avif", "*.jxl"}));
}

}  // namespace
