// A picture nobody waits for any more: every decoder, and the fitting and
// filling that follow it, stop with a PictureError once the flag is set;
// while it is not set they make exactly what they make without one.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "Daskelscreen/BmpReader.h"
#include "Daskelscreen/Daskelscreen.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/PictureFit.h"
#include "Daskelscreen/PictureFormats.h"
#include "pictures/PictureFixtures.h"
#include "platform/headless/MemoryFileSystem.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

constexpr TColor kBack = RGB(12, 34, 56);

// Big enough for many rows, and for a WebP file of many pieces.
constexpr int kW = 300, kH = 200;

// One value per pixel, row by row. The first three columns are fully transparent and the rest
// wraps around through 0 to 255: x = 40, y = 0 gives 280 and so 24.
std::vector<std::uint8_t> SomeAlpha() {
  std::vector<std::uint8_t> a;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) a.push_back(static_cast<std::uint8_t>(x < 3 ? 0 : (x * 7 + y * 3) & 0xFF));
  return a;
}

std::string Gif(bool interlaced) {
  GifFrame f;
  f.width = kW;
  f.height = kH;
  f.interlaced = interlaced;
  f.transparent = 3;
  // Stripes of seven pixels, with the row number added to shift them. The indices run from 0 to 3,
  // and 3 is the transparent one, so every picture has some see-through pixels.
  for (int i = 0; i < kW * kH; ++i) f.indices.push_back(static_cast<std::uint8_t>((i / 7 + i / kW) % 4));
  return EncodeGif({kW, kH, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)}, {f}});
}

// Rows of runs of eight pixels, each row ended, the bitmap ended.
std::string RunLengthBmp() {
  BmpSpec s;
  s.width = kW;
  s.height = kH;
  s.bits = 8;
  s.compression = 1;
  s.palette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)};
  s.colorsUsed = 4;
  for (int y = 0; y < kH; ++y) {
    // The braces make a string of two bytes, a count of 10 and an index; parentheses would make
    // ten copies of the index. The step is also 10, so 30 runs fill a row of 300 exactly.
    for (int x = 0; x < kW; x += 10) s.pixels += std::string{10, static_cast<char>((x / 10 + y) % 4)};
    // Here the parentheses are meant: two zero bytes, the code for the end of a line.
    s.pixels += std::string(2, '\0');
  }
  s.pixels += std::string{0, 1};
  return BuildBmp(s);
}

struct CancelCase {
  const char* name;
  const char* extension;
  // A function and not the bytes, so a file is encoded when its test runs and not when the tests
  // are registered.
  std::function<std::string()> file;
  FitRequest fit;  // none when empty
};

class CancelledDecodes : public ::testing::TestWithParam<CancelCase> {
 protected:
  // Calls the format's decoder directly, without PreparePicture, so that the PictureError reaches
  // the test. A null cancel means there is no flag.
  TBitmap Decode(const std::string& file, const std::atomic<bool>* cancel) {
    const PictureFormat* format = FormatOfFile(std::string("picture") + GetParam().extension);
    EXPECT_NE(format, nullptr);
    const FitRequest& fit = GetParam().fit;
    // A width of 0 marks a case without fitting and passes null. Otherwise the pointer goes to the
    // test's parameter, which outlives the call.
    const DecodeRequest request{kBack, fit.width > 0 ? &fit : nullptr, cancel};
    return format->decode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), request);
  }
};

// The order is decode without a flag, with a flag that is not set, and with one that is. The first
// result is the measure for the second, and it must not be empty, or two empty bitmaps would pass
// as equal.
TEST_P(CancelledDecodes, StopWithAnErrorAndOtherwiseDecodeAsWithoutAFlag) {
  const std::string file = GetParam().file();
  const TBitmap plain = Decode(file, nullptr);
  ASSERT_FALSE(plain.Empty());
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(Decode(file, &cancel).SamePixels(plain));
  // Set before the decoder starts, so the outcome does not depend on timing.
  cancel = true;
  try {
    Decode(file, &cancel);
    ADD_FAILURE() << "decoded although cancelled";
  } catch (const PictureError& e) {
    // A damaged file also ends in a PictureError, so the message has to show that this one came
    // from the flag.
    EXPECT_NE(std::string(e.what()).find("cancelled"), std::string::npos) << e.what();
  }
}

// The 300 by 200 pictures are shrunk by the 90 by 70 request, to 90 by 60 if their shape is kept.
// The 700 by 500 request allows enlarging.
INSTANTIATE_TEST_SUITE_P(
    Formats, CancelledDecodes,
    ::testing::Values(
        CancelCase{"jpeg", ".jpg", [] { return EncodeJpeg(PhotoLike(kW, kH, 1)); }, {}},
        CancelCase{"jpeg_progressive", ".jpg", [] { return EncodeJpeg(PhotoLike(kW, kH, 1), {.progressive = true}); }, {}},
        CancelCase{"jpeg_turned", ".jpg", [] { return EncodeJpeg(PhotoLike(kW, kH, 1), {.orientation = 6}); }, {}},
        CancelCase{"jpeg_shrunk_while_decoded", ".jpg", [] { return EncodeJpeg(PhotoLike(kW, kH, 1)); }, {90, 70, false}},
        CancelCase{"jpeg_enlarged", ".jpg", [] { return EncodeJpeg(PhotoLike(kW, kH, 1)); }, {700, 500, true}},
        CancelCase{"gif", ".gif", [] { return Gif(false); }, {}},
        CancelCase{"gif_interlaced", ".gif", [] { return Gif(true); }, {}},
        CancelCase{"bmp", ".bmp", [] { return WriteBmp(PhotoLike(kW, kH, 2)); }, {}},
        CancelCase{"bmp_run_length", ".bmp", RunLengthBmp, {}},
        CancelCase{"png", ".png", [] { return EncodePng(PhotoLike(kW, kH, 3)); }, {}},
        CancelCase{"png_alpha", ".png", [] { return EncodePng(PhotoLike(kW, kH, 3), {.colorType = 6, .alpha = SomeAlpha()}); }, {}},
        CancelCase{"png_alpha_interlaced", ".png",
                   [] { return EncodePng(PhotoLike(kW, kH, 3), {.colorType = 6, .interlaced = true, .alpha = SomeAlpha()}); }, {}},
        CancelCase{"webp_lossy", ".webp", [] { return EncodeWebp(PhotoLike(kW, kH, 4)); }, {}},
        CancelCase{"webp_lossless", ".webp", [] { return EncodeWebp(PhotoLike(kW, kH, 4), {.lossless = true}); }, {}},
        CancelCase{"webp_lossy_alpha", ".webp", [] { return EncodeWebp(PhotoLike(kW, kH, 4), {.alpha = SomeAlpha()}); }, {}},
        CancelCase{"webp_animation", ".webp",
                   [] { return EncodeWebp(PhotoLike(kW, kH, 4), {.lossless = true, .laterFrames = {PhotoLike(kW, kH, 5)}}); }, {}},
        CancelCase{"webp_animation_lossy_alpha", ".webp",
                   [] { return EncodeWebp(PhotoLike(kW, kH, 4), {.alpha = SomeAlpha(), .laterFrames = {PhotoLike(kW, kH, 5)}}); }, {}},
        CancelCase{"heic", ".heic", [] { return EncodeHeif(PhotoLike(kW, kH, 6)); }, {}},
        CancelCase{"heic_alpha", ".heic", [] { return EncodeHeif(PhotoLike(kW, kH, 6), {.alpha = SomeAlpha()}); }, {}},
        CancelCase{"avif", ".avif", [] { return EncodeAvif(PhotoLike(kW, kH, 7)); }, {}},
        CancelCase{"avif_alpha_turned", ".avif",
                   [] { return EncodeAvif(PhotoLike(kW, kH, 7), {.alpha = SomeAlpha(), .irot = 1}); }, {}},
        CancelCase{"jxl", ".jxl", [] { return EncodeJxl(PhotoLike(kW, kH, 8)); }, {}},
        CancelCase{"jxl_lossless_alpha", ".jxl",
                   [] { return EncodeJxl(PhotoLike(kW, kH, 8), {.distance = 0, .alpha = SomeAlpha()}); }, {}},
        // Fitted as they are decoded.
        CancelCase{"gif_fitted", ".gif", [] { return Gif(false); }, {90, 70, false}},
        CancelCase{"bmp_fitted", ".bmp", [] { return WriteBmp(PhotoLike(kW, kH, 2)); }, {90, 70, false}},
        CancelCase{"png_alpha_fitted", ".png",
                   [] { return EncodePng(PhotoLike(kW, kH, 3), {.colorType = 6, .alpha = SomeAlpha()}); }, {90, 70, false}},
        CancelCase{"webp_lossy_fitted", ".webp", [] { return EncodeWebp(PhotoLike(kW, kH, 4)); }, {90, 70, false}},
        CancelCase{"heic_fitted", ".heic", [] { return EncodeHeif(PhotoLike(kW, kH, 6)); }, {90, 70, false}},
        CancelCase{"avif_fitted", ".avif", [] { return EncodeAvif(PhotoLike(kW, kH, 7)); }, {90, 70, false}},
        CancelCase{"jxl_fitted", ".jxl", [] { return EncodeJxl(PhotoLike(kW, kH, 8)); }, {90, 70, false}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WorkCase {
  const char* name;
  // Does one piece of work with the given flag, which may be null, and returns the finished bitmap
  // for comparison.
  std::function<TBitmap(const std::atomic<bool>*)> run;
};

class CancelledWork : public ::testing::TestWithParam<WorkCase> {};

// The same three steps as for the decoders, but the input is a bitmap already in memory, so an
// error can only come from the fitting or filling itself.
TEST_P(CancelledWork, StopsWithAnErrorAndOtherwiseMakesTheSame) {
  const TBitmap plain = GetParam().run(nullptr);
  ASSERT_FALSE(plain.Empty());
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(GetParam().run(&cancel).SamePixels(plain));
  cancel = true;
  try {
    GetParam().run(&cancel);
    ADD_FAILURE() << "finished although cancelled";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("cancelled"), std::string::npos) << e.what();
  }
}

// Made on first use and then shared by all cases. They get it as const, so no case can change the
// input of another.
const TBitmap& Photo() {
  static const TBitmap photo = PhotoLike(kW, kH, 7);
  return photo;
}

// The targets keep the shape of 3 to 2 as nearly as whole pixels allow: 100 wide gives 66.7 and so
// 67, and 640 wide gives 426.7 and so 427. At 3 by 2, each result pixel covers 100 by 100 source
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Fitting, CancelledWork,
    ::testing::Values(
        WorkCase{"shrinking", [](const std::atomic<bool>* c) { return ResampleArea(Photo(), 100, 67, c); }},
        WorkCase{"shrinking_far", [](const std::atomic<bool>* c) { return ResampleArea(Photo(), 3, 2, c); }},
        WorkCase{"enlarging", [](const std::atomic<bool>* c) { return ResampleArea(Photo(), 640, 427, c); }},
        WorkCase{"turning", [](const std::atomic<bool>* c) { return ApplyOrientation(Photo(), 6, c); }},
        WorkCase{"blurred_fill",
                 [](const std::atomic<bool>* c) {
                   TBitmap canvas(640, 360);
                   // Paints into the canvas it is given, so the canvas is the result. When
                   // cancelled, the error leaves before it can be returned.
                   FillBlurredCover(canvas, Photo(), Rect(100, 0, 400, 360), c);
                   return canvas;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Preparing ahead stops as well, and prepares nothing.
TEST(CancelledPreparation, PreparesNothing) {
  // Here the flag goes through PreparePicture, which covers reading, fitting and the backdrop in
  // one call.
  headless::MemoryFileSystem files;
  files.AddFile("C:\\Pics\\a.png", EncodePng(PhotoLike(kW, kH, 8)));
  TPrepareRequest request;
  request.fit = true;
  request.control = {640, 360, false};
  // Asks for the blurred backdrop too, so that it can be compared along with the picture.
  request.blurFill = true;
  std::atomic<bool> cancel{false};
  const TPreparedPicture plain = PreparePicture(&files, "C:\\Pics\\a.png", request, nullptr);
  const TPreparedPicture flagged = PreparePicture(&files, "C:\\Pics\\a.png", request, &cancel);
  // Both must have decoded before they are compared, since two failed preparations would also look
  // the same.
  ASSERT_TRUE(plain.decoded);
  ASSERT_TRUE(flagged.decoded);
  EXPECT_TRUE(flagged.bitmap.SamePixels(plain.bitmap));
  EXPECT_TRUE(flagged.backdrop.SamePixels(plain.backdrop));
  cancel = true;
  const TPreparedPicture cancelled = PreparePicture(&files, "C:\\Pics\\a.png", request, &cancel);
  // Unlike the decoders, PreparePicture lets no error out when cancelled. The caller learns of it
  // from decoded, and the bitmap is empty.
  EXPECT_FALSE(cancelled.decoded);
  EXPECT_TRUE(cancelled.bitmap.Empty());
}

}  // namespace
