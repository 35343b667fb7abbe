#include <gtest/gtest.h>

#include <cstdlib>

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
// very size a full decode followed by the fit gives, and nearly the same
// pixels.
struct BigPhotoCase {
  int w, h, orientation;
  FitRequest fit;
};

class BigPhotos : public ::testing::TestWithParam<BigPhotoCase> {};

TEST_P(BigPhotos, ScaledDecodeMatchesFullDecodeThenFit) {
  const BigPhotoCase& c = GetParam();
  const std::string file = EncodeJpeg(PhotoLike(c.w, c.h, 3), {.quality = 90, .orientation = c.orientation});
  const TBitmap full = DecodeJpeg(file);
  const TSize fitted = FitSize(full.Width(), full.Height(), c.fit);
  const TBitmap reference = ResampleArea(full, fitted.cx, fitted.cy);
  const TBitmap quick = DecodeJpeg(file, &c.fit);
  ASSERT_EQ(quick.Width(), fitted.cx);
  ASSERT_EQ(quick.Height(), fitted.cy);
  double difference = 0;
  for (int y = 0; y < quick.Height(); ++y)
    for (int x = 0; x < quick.Width() * 3; ++x) difference += std::abs(quick.Row(y)[x] - reference.Row(y)[x]);
  EXPECT_LT(difference / (quick.Width() * quick.Height() * 3.0), 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BigPhotos,
    ::testing::Values(BigPhotoCase{1600, 1200, 0, {320, 240, false}},   // exactly 1/5: decoded at 1/4
                      BigPhotoCase{2001, 999, 0, {250, 250, false}},    // odd sizes: 1/8 rounds up
                      BigPhotoCase{2001, 999, 0, {252, 250, false}},    // just too large for 1/8
                      BigPhotoCase{1200, 1600, 6, {300, 400, false}},   // sideways photo
                      BigPhotoCase{1000, 900, 0, {1024, 768, true}},    // enlarged: no shortcut
                      BigPhotoCase{1024, 768, 0, {1024, 768, false}})); // same size: unchanged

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
