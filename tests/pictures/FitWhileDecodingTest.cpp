// Decoders that fit a picture as they decode it, so that a picture the fit
// shrinks never exists at its decoded size: they give what decoding it
// whole and then fitting it gives, to within the rounding of the averaging.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Daskelscreen/BmpReader.h"
#include "Daskelscreen/PictureFit.h"
#include "Daskelscreen/PictureFormats.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// Both the fitted and the whole decode are given this background, so transparent pixels are
// blended alike on the two sides of the comparison.
constexpr TColor kBack = RGB(200, 100, 50);
constexpr int kW = 240, kH = 170;

// One alpha byte per pixel, row by row, so it only suits pictures of kW by kH. The first two rows
// are fully transparent; below them the value wraps through the byte range, for example x 50, y 10
// gives 340 & 0xFF = 84.
std::vector<std::uint8_t> SomeAlpha() {
  std::vector<std::uint8_t> a;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) a.push_back(static_cast<std::uint8_t>(y < 2 ? 0 : (x * 5 + y * 9) & 0xFF));
  return a;
}

// An image smaller than its screen, so the screen's background shows.
std::string GifOnAScreen(bool interlaced) {
  GifFrame f;
  // The image covers 200 by 140 of the 240 by 170 screen, leaving margins of 17 left, 23 right, 9
  // above and 21 below. Index 2 is transparent, so the background shows inside the image too.
  f.left = 17;
  f.top = 9;
  f.width = kW - 40;
  f.height = kH - 30;
  f.interlaced = interlaced;
  f.transparent = 2;
  // Runs of five pixels share an index. A row holds 40 runs, a multiple of 4, so without the
  // second term every row would be the same; with it each row starts one index further on, as i =
  // 200 gives (40 + 1) % 4 = 1.
  for (int i = 0; i < f.width * f.height; ++i) f.indices.push_back(static_cast<std::uint8_t>((i / 5 + i / f.width) % 4));
  return EncodeGif({kW, kH, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)}, {f}});
}

std::string Bmp(int bits, bool topDown) {
  BmpSpec s;
  s.width = kW;
  // A negative height marks a BMP whose rows are stored top row first.
  s.height = topDown ? -kH : kH;
  s.bits = bits;
  std::vector<std::vector<std::uint32_t>> rows(kH);
  // With 8 bits a value is an index into the four colours below, otherwise a colour. x and y stay
  // under 256 and fit a channel as they are, but their product must be masked: 20 * 20 = 400
  // becomes 144.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      rows[y].push_back(bits == 8 ? static_cast<std::uint32_t>((x / 3 + y) % 4)
                                  : static_cast<std::uint32_t>(RGB(x, y, (x * y) & 0xFF)));
  if (bits == 8) s.palette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)};
  // In a BMP header zero stands for the full table of the bit depth, 256 entries at 8 bits, so the
  // short palette has to state its 4.
  s.colorsUsed = bits == 8 ? 4 : 0;
  s.pixels = PackRows(rows, bits);
  return BuildBmp(s);
}

// The file is a function, so a picture is encoded when its test runs and not while the tests are
// being registered. The extension alone selects the decoder, and the name ends up in the test's
// name, so it must be unique and free of spaces and punctuation.
struct FitCase {
  const char* name;
  const char* extension;
  std::function<std::string()> file;
};

class FitWhileDecoding : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWhileDecoding, GivesWhatDecodingWholeAndFittingGives) {
  const std::string file = GetParam().file();
  const PictureFormat* format = FormatOfFile(std::string("picture") + GetParam().extension);
  ASSERT_NE(format, nullptr);
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
  const TBitmap whole = format->decode(data, file.size(), DecodeRequest{kBack, nullptr, nullptr});
  // 239 by 160 lies just under the picture's 240 by 170, while 37 by 200 is smaller than the
  // picture in width only.
  for (const FitRequest fit : {FitRequest{100, 100, false}, FitRequest{239, 160, true}, FitRequest{37, 200, false}}) {
    const TSize size = FitSize(whole.Width(), whole.Height(), fit);
    const TBitmap expected = ResampleArea(whole, size.cx, size.cy);
    const TBitmap fitted = format->decode(data, file.size(), DecodeRequest{kBack, &fit, nullptr});
    // A wrong size must end the test here, because the loop below reads both bitmaps up to this
    // width and height.
    ASSERT_EQ(fitted.Width(), size.cx) << fit.width;
    ASSERT_EQ(fitted.Height(), size.cy) << fit.width;
    // The largest difference in any single channel byte, three to a pixel, is kept, so one bad
    // pixel fails the case however good the rest are.
    int worst = 0;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx * 3; ++x) worst = std::max(worst, std::abs(fitted.Row(y)[x] - expected.Row(y)[x]));
    EXPECT_LE(worst, 1) << fit.width;
  }
  // A fit the picture already meets leaves it as decoded whole.
  const FitRequest roomy{1000, 1000, false};
  // Nothing is averaged here, so the pixels must be identical, without the tolerance of one
  // allowed above.
  EXPECT_TRUE(format->decode(data, file.size(), DecodeRequest{kBack, &roomy, nullptr}).SamePixels(whole));
}

// Lossy formats need no wider tolerance, because both sides decode the same bytes and the coding
// loss is common to them.
INSTANTIATE_TEST_SUITE_P(
    Formats, FitWhileDecoding,
    ::testing::Values(
        FitCase{"png", ".png", [] { return EncodePng(PhotoLike(kW, kH, 1)); }},
        FitCase{"png_alpha", ".png", [] { return EncodePng(PhotoLike(kW, kH, 1), {.colorType = 6, .alpha = SomeAlpha()}); }},
        FitCase{"png_interlaced", ".png", [] { return EncodePng(PhotoLike(kW, kH, 1), {.interlaced = true}); }},
        FitCase{"png_alpha_interlaced", ".png",
                [] { return EncodePng(PhotoLike(kW, kH, 1), {.colorType = 6, .interlaced = true, .alpha = SomeAlpha()}); }},
        FitCase{"gif", ".gif", [] { return GifOnAScreen(false); }},
        FitCase{"gif_interlaced", ".gif", [] { return GifOnAScreen(true); }},
        FitCase{"bmp_bottom_up", ".bmp", [] { return Bmp(24, false); }},
        FitCase{"bmp_top_down", ".bmp", [] { return Bmp(24, true); }},
        FitCase{"bmp_palette", ".bmp", [] { return Bmp(8, false); }},
        FitCase{"webp_lossy", ".webp", [] { return EncodeWebp(PhotoLike(kW, kH, 2)); }},
        FitCase{"webp_lossless_alpha", ".webp",
                [] { return EncodeWebp(PhotoLike(kW, kH, 2), {.lossless = true, .alpha = SomeAlpha()}); }},
        FitCase{"webp_animation", ".webp",
                [] { return EncodeWebp(PhotoLike(kW, kH, 2), {.alpha = SomeAlpha(), .laterFrames = {PhotoLike(kW, kH, 3)}}); }},
        FitCase{"heic", ".heic", [] { return EncodeHeif(PhotoLike(kW, kH, 4)); }},
        FitCase{"heic_alpha", ".heic", [] { return EncodeHeif(PhotoLike(kW, kH, 4), {.alpha = SomeAlpha()}); }},
        FitCase{"avif", ".avif", [] { return EncodeAvif(PhotoLike(kW, kH, 5)); }},
        FitCase{"avif_alpha_10bit", ".avif",
                [] { return EncodeAvif(PhotoLike(kW, kH, 5), {.depth = 10, .alpha = SomeAlpha()}); }},
        FitCase{"avif_turned", ".avif", [] { return EncodeAvif(PhotoLike(kW, kH, 5), {.irot = 3}); }},
        FitCase{"jxl", ".jxl", [] { return EncodeJxl(PhotoLike(kW, kH, 6)); }},
        FitCase{"jxl_alpha", ".jxl", [] { return EncodeJxl(PhotoLike(kW, kH, 6), {.alpha = SomeAlpha()}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
