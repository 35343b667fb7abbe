#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Daskelscreen/Exif.h"
#include "Daskelscreen/JpegDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

constexpr TColor kRed = RGB(220, 30, 30), kGreen = RGB(30, 200, 40), kBlue = RGB(20, 40, 210),
                 kWhite = RGB(250, 250, 250);

// JPEG is lossy: colours within a small distance count as equal.
bool Near(TColor a, TColor b, int tolerance = 12) {
  return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

// The colour in the middle of each quadrant: top-left, top-right, bottom-left, bottom-right.
std::array<TColor, 4> QuadrantColours(const TBitmap& b) {
  const int w = b.Width(), h = b.Height();
  return {b.Pixel(w / 4, h / 4), b.Pixel(3 * w / 4, h / 4), b.Pixel(w / 4, 3 * h / 4),
          b.Pixel(3 * w / 4, 3 * h / 4)};
}

TEST(JpegDecoder, DecodesColoursAtFullSize) {
  const TBitmap picture = Quadrants(64, 48, kRed, kGreen, kBlue, kWhite);
  const TBitmap b = DecodeJpeg(EncodeJpeg(picture));
  ASSERT_EQ(b.Width(), 64);
  ASSERT_EQ(b.Height(), 48);
  const auto q = QuadrantColours(b);
  EXPECT_TRUE(Near(q[0], kRed));
  EXPECT_TRUE(Near(q[1], kGreen));
  EXPECT_TRUE(Near(q[2], kBlue));
  EXPECT_TRUE(Near(q[3], kWhite));
}

TEST(JpegDecoder, DecodesGreyAndProgressiveFiles) {
  const TBitmap picture = Quadrants(40, 24, RGB(30, 30, 30), RGB(200, 200, 200), RGB(90, 90, 90), RGB(250, 250, 250));
  for (bool grey : {false, true})
    for (bool progressive : {false, true}) {
      const TBitmap b = DecodeJpeg(EncodeJpeg(picture, {.grayscale = grey, .progressive = progressive}));
      ASSERT_EQ(b.Width(), 40);
      const auto q = QuadrantColours(b);
      EXPECT_TRUE(Near(q[0], RGB(30, 30, 30))) << grey << progressive;
      EXPECT_TRUE(Near(q[3], RGB(250, 250, 250))) << grey << progressive;
    }
}

TEST(JpegDecoder, TurnsAdobeCmykIntoRgb) {
  // Adobe stores ink inverted: 255 is no ink. No cyan, full magenta, no
  // yellow, no black: magenta.
  const std::uint8_t magenta[4] = {255, 0, 255, 255};
  const TBitmap b = DecodeJpeg(EncodeCmykJpeg(16, 16, magenta));
  EXPECT_TRUE(Near(b.Pixel(8, 8), RGB(255, 0, 255))) << std::hex << b.Pixel(8, 8);
}

// Each orientation value with how the stored picture's quadrants must be
// arranged so that a viewer shows red, green / blue, white upright.
struct OrientationCase {
  int value;
  bool swapped;               // stored sideways: width and height exchanged
  std::array<TColor, 4> stored;  // top-left, top-right, bottom-left, bottom-right as stored
};

class ExifOrientations : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ExifOrientations, ComeOutUpright) {
  const OrientationCase& c = GetParam();
  const int shownW = 64, shownH = 32;
  const TBitmap stored = c.swapped ? Quadrants(shownH, shownW, c.stored[0], c.stored[1], c.stored[2], c.stored[3])
                                   : Quadrants(shownW, shownH, c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
  for (bool bigEndian : {false, true}) {
    const std::string file = EncodeJpeg(stored, {.orientation = c.value, .bigEndianExif = bigEndian});
    const JpegInfo info = ReadJpegInfo(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    EXPECT_EQ(info.orientation, c.value);
    EXPECT_EQ(info.width, shownW);
    EXPECT_EQ(info.height, shownH);
    const TBitmap b = DecodeJpeg(file);
    ASSERT_EQ(b.Width(), shownW) << "orientation " << c.value;
    ASSERT_EQ(b.Height(), shownH) << "orientation " << c.value;
    const auto q = QuadrantColours(b);
    const TColor expected[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(q[i], expected[i])) << "orientation " << c.value << " quadrant " << i << " " << std::hex << q[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllEight, ExifOrientations,
    ::testing::Values(
        OrientationCase{1, false, {kRed, kGreen, kBlue, kWhite}},
        OrientationCase{2, false, {kGreen, kRed, kWhite, kBlue}},    // mirrored left-right
        OrientationCase{3, false, {kWhite, kBlue, kGreen, kRed}},    // upside down
        OrientationCase{4, false, {kBlue, kWhite, kRed, kGreen}},    // mirrored top-bottom
        OrientationCase{5, true, {kRed, kBlue, kGreen, kWhite}},     // transposed
        OrientationCase{6, true, {kGreen, kWhite, kRed, kBlue}},     // turned a quarter anticlockwise
        OrientationCase{7, true, {kWhite, kGreen, kBlue, kRed}},     // transversed
        OrientationCase{8, true, {kBlue, kRed, kWhite, kGreen}}));   // turned a quarter clockwise

TEST(JpegDecoder, IgnoresBrokenOrUnknownOrientationBlocks) {
  const TBitmap picture = Quadrants(32, 16, kRed, kGreen, kBlue, kWhite);
  for (int value : {0, 9, 300}) {
    const std::string file = EncodeJpeg(picture, {.orientation = value});
    const TBitmap b = DecodeJpeg(file);
    EXPECT_EQ(b.Width(), 32) << value;
    EXPECT_TRUE(Near(QuadrantColours(b)[0], kRed)) << value;
  }
  // A block cut off inside its directory.
  const std::uint8_t cut[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0, 0x12, 0x01};
  EXPECT_EQ(ExifOrientation(cut, sizeof cut), 1);
  const std::uint8_t farOffset[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0x7F, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ExifOrientation(farOffset, sizeof farOffset), 1);
}

// A big photo fitted to a small control: the scaled decode must give the
// very size a full decode followed by the fit gives, and nearly its pixels.
// Printed beside it: how close the earlier decode at 1/2, 1/4 or 1/8 of the
// size (or whole, and then exactly the reference) came.
struct BigPhotoCase {
  int w, h, orientation;
  FitRequest fit;
};

class BigPhotos : public ::testing::TestWithParam<BigPhotoCase> {};

// How far a picture is from the reference: mean and largest difference of a sample.
struct Distance {
  double mean = 0;
  int worst = 0;
};
Distance DistanceBetween(const TBitmap& a, const TBitmap& b) {
  Distance d;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) {
      const int diff = std::abs(a.Row(y)[x] - b.Row(y)[x]);
      sum += diff;
      d.worst = std::max(d.worst, diff);
    }
  d.mean = sum / (a.Width() * a.Height() * 3.0);
  return d;
}

// The earlier way: decoded at the smallest of 1/8, 1/4 and 1/2 that covers
// the fitted size (or whole), then area-averaged.
TBitmap PowerOfTwoDecodeThenFit(const std::string& file, int orientation, const TSize& fitted) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&c, TRUE);
  const bool swap = orientation >= 5;
  const int shownW = static_cast<int>(swap ? c.image_height : c.image_width);
  const int shownH = static_cast<int>(swap ? c.image_width : c.image_height);
  unsigned denom = 1;
  for (unsigned d : {8u, 4u, 2u})
    if (static_cast<int>((shownW + d - 1) / d) >= fitted.cx && static_cast<int>((shownH + d - 1) / d) >= fitted.cy) {
      denom = d;
      break;
    }
  c.scale_num = 1;
  c.scale_denom = denom;
  c.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  TBitmap stored(static_cast<int>(c.output_width), static_cast<int>(c.output_height));
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = stored.Row(static_cast<int>(c.output_scanline));
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return ResampleArea(ApplyOrientation(stored, orientation), fitted.cx, fitted.cy);
}

TEST_P(BigPhotos, ScaledDecodeComesCloseToFullDecodeThenFit) {
  const BigPhotoCase& c = GetParam();
  const std::string file = EncodeJpeg(PhotoLike(c.w, c.h, 3), {.quality = 90, .orientation = c.orientation});
  const TBitmap full = DecodeJpeg(file);
  const TSize fitted = FitSize(full.Width(), full.Height(), c.fit);
  const TBitmap reference = ResampleArea(full, fitted.cx, fitted.cy);
  const TBitmap quick = DecodeJpeg(file, &c.fit);
  ASSERT_EQ(quick.Width(), fitted.cx);
  ASSERT_EQ(quick.Height(), fitted.cy);
  const Distance now = DistanceBetween(quick, reference);
  const Distance before = DistanceBetween(PowerOfTwoDecodeThenFit(file, c.orientation, fitted), reference);
  std::printf("%dx%d to %dx%d: mean %.3f worst %d (by powers of two: mean %.3f worst %d)\n", c.w, c.h,
              fitted.cx, fitted.cy, now.mean, now.worst, before.mean, before.worst);
  EXPECT_LT(now.mean, 1.0);
  EXPECT_LE(now.worst, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BigPhotos,
    ::testing::Values(BigPhotoCase{1600, 1200, 0, {320, 240, false}},   // exactly 1/5: decoded at 2/8
                      BigPhotoCase{2001, 999, 0, {250, 250, false}},    // odd sizes: 1/8 rounds up
                      BigPhotoCase{2001, 999, 0, {252, 250, false}},    // just too large for 1/8
                      BigPhotoCase{1200, 1600, 6, {300, 400, false}},   // sideways photo
                      BigPhotoCase{1000, 900, 0, {1024, 768, true}},    // enlarged: no shortcut
                      BigPhotoCase{1024, 768, 0, {1024, 768, false}},   // same size: unchanged
                      BigPhotoCase{2560, 1600, 0, {1920, 1080, false}}, // 6/8, then the last step
                      BigPhotoCase{3000, 2000, 8, {1024, 768, false}},  // sideways, 3/8
                      BigPhotoCase{2400, 1800, 0, {1800, 1350, false}})); // exactly 6/8

TEST(JpegDecoder, FitsAPictureTooLargeToDecodeWhole) {
  // 10000 x 9000 pixels would take 270 MB decoded: refused at full size,
  // but decoded at 1/8 when it will be fitted to a screen.
  const std::string file = EncodeLargeGrayJpeg(10000, 9000);
  EXPECT_THROW(DecodeJpeg(file), PictureError);
  const FitRequest screen{1920, 1080, false};
  const TBitmap b = DecodeJpeg(file, &screen);
  EXPECT_EQ(b.Width(), 1200);
  EXPECT_EQ(b.Height(), 1080);
}

TEST(JpegDecoder, RefusesDamagedFiles) {
  const std::string good = EncodeJpeg(PhotoLike(64, 64, 1));
  ASSERT_NO_THROW(DecodeJpeg(good));
  EXPECT_THROW(DecodeJpeg(std::string()), PictureError);
  EXPECT_THROW(DecodeJpeg(std::string("GIF89a....")), PictureError);
  for (std::size_t n : {std::size_t{2}, std::size_t{20}, good.size() / 3, good.size() / 2, good.size() - 40})
    EXPECT_THROW(DecodeJpeg(good.substr(0, n)), PictureError) << n << " bytes";
  // Corrupt the scan data in the middle.
  std::string corrupt = good;
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) corrupt[i] = static_cast<char>(0xFF);
  try {
    const TBitmap b = DecodeJpeg(corrupt);
    EXPECT_EQ(b.Width(), 64);  // a recoverable error may still give a whole picture
  } catch (const PictureError&) {
  }
}

TEST(JpegDecoder, RefusesHugeDeclaredSizesWithoutDecoding) {
  // A real 16x16 file whose frame header is patched to claim 30000 x 30000.
  std::string file = EncodeJpeg(PhotoLike(16, 16, 2));
  const std::size_t sof = file.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (std::size_t i : {sof + 5, sof + 7}) {
    file[i] = static_cast<char>(30000 >> 8);
    file[i + 1] = static_cast<char>(30000 & 0xFF);
  }
  EXPECT_THROW(DecodeJpeg(file), PictureError);
  const FitRequest screen{1024, 768, false};
  EXPECT_THROW(DecodeJpeg(file, &screen), PictureError);  // truncated scan, even at 1/8
}

}  // namespace
