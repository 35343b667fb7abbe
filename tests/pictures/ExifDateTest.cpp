// The day a photo was taken, read from the start of its JPEG file: both
// byte orders, the date behind other blocks, the second date when the
// first is missing, and every way the block can be damaged or implausible.
#include "Daskelscreen/Exif.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pictures/PictureFixtures.h"

namespace imagesaver {
namespace {

using namespace fixtures;

std::optional<TDate> FromJpeg(const std::string& file) {
  return JpegDateTaken(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}
std::optional<TDate> FromExif(const std::string& block) {
  return ExifDateTaken(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
}

std::string Segment(unsigned marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         payload;
}

// The start of a JPEG file: its blocks as given, then the picture data.
std::string JpegStart(const std::string& blocks) { return std::string("\xFF\xD8", 2) + blocks + "\xFF\xDA"; }

TEST(ExifDate, FromPicturesTheEncoderWrote) {
  const TBitmap picture = PhotoLike(32, 24, 1);
  EXPECT_EQ(FromJpeg(EncodeJpeg(picture, {.dateTaken = "2019:07:14 10:30:00"})), (TDate{2019, 7, 14}));
  EXPECT_EQ(FromJpeg(EncodeJpeg(picture, {.orientation = 6, .bigEndianExif = true, .dateTaken = "2004:02:29 23:59:59"})),
            (TDate{2004, 2, 29}));
  EXPECT_EQ(FromJpeg(EncodeJpeg(picture, {.orientation = 3})), std::nullopt);
  EXPECT_EQ(FromJpeg(EncodeJpeg(picture)), std::nullopt);
}

TEST(ExifDate, BehindOtherBlocksAndWithFillBytes) {
  const std::string exif = ExifBlock(0, false, "2001:12:31 08:00:00");
  const std::string file = JpegStart(Segment(0xE0, std::string("JFIF\0\1\1", 7) + std::string(9, '\0')) +
                                     Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") + "\xFF\xFF" +
                                     Segment(0xE1, exif));
  EXPECT_EQ(FromJpeg(file), (TDate{2001, 12, 31}));
}

// The sub-directory with the digitised date only.
std::string DigitizedOnly(const std::string& text) {
  std::string s("Exif\0\0II*\0\x08\0\0\0", 14);
  auto put16 = [&](unsigned v) { s.push_back(char(v & 0xFF)); s.push_back(char(v >> 8)); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  put16(1);
  put16(0x8769); put16(4); put32(1); put32(26);
  put32(0);
  put16(1);
  put16(0x9004); put16(2); put32(static_cast<std::uint32_t>(text.size() + 1)); put32(44);
  put32(0);
  s += text + '\0';
  return s;
}

TEST(ExifDate, DigitizedDateWhenTheOriginalIsMissing) {
  EXPECT_EQ(FromExif(DigitizedOnly("1999:01:02 03:04:05")), (TDate{1999, 1, 2}));
}

struct BadDate {
  const char* name;
  const char* text;
};

class ImplausibleDate : public ::testing::TestWithParam<BadDate> {};

TEST_P(ImplausibleDate, GivesNone) {
  EXPECT_EQ(FromExif(ExifBlock(0, false, GetParam().text)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ImplausibleDate,
    ::testing::Values(BadDate{"NoClock", "0000:00:00 00:00:00"}, BadDate{"Blanks", "    :  :     :  :  "},
                      BadDate{"Month13", "2019:13:01 00:00:00"}, BadDate{"Day32", "2019:01:32 00:00:00"},
                      BadDate{"February29NotLeap", "2019:02:29 00:00:00"},
                      BadDate{"February29Century", "1900:02:29 00:00:00"}, BadDate{"Dashes", "2019-07-14 10:30:00"},
                      BadDate{"Short", "2019:07"}, BadDate{"Letters", "20x9:07:14 10:30:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good block, and every single byte of it changed, must be
// read without reading past it (the sanitizer builds watch) and give either
// nothing or a real date.
TEST(ExifDate, DamagedBlocksAreReadSafely) {
  const std::string good = ExifBlock(6, true, "2010:10:10 10:10:10");
  ASSERT_EQ(FromExif(good), (TDate{2010, 10, 10}));
  const std::string file = std::string("\xFF\xD8", 2) + Segment(0xE1, good);
  for (std::size_t n = 0; n < file.size(); ++n) {
    const auto fromCut = n < good.size() ? FromExif(good.substr(0, n)) : std::nullopt;
    if (fromCut) {
      EXPECT_EQ(*fromCut, (TDate{2010, 10, 10})) << n;
    }
    const auto fromFile = FromJpeg(file.substr(0, n));
    if (fromFile) {
      EXPECT_EQ(*fromFile, (TDate{2010, 10, 10})) << n;
    }
  }
  for (std::size_t i = 6; i < good.size(); ++i)
    for (unsigned v : {0x00u, 0xFFu, 0x7Fu}) {
      std::string bad = good;
      bad[i] = static_cast<char>(v);
      const auto date = FromExif(bad);
      if (date) {
        EXPECT_GE(date->Month, 1) << i;
        EXPECT_LE(date->Month, 12) << i;
      }
    }
}

TEST(ExifDate, NoJpegOrNoBlockBeforeThePicture) {
  const std::string exif = Segment(0xE1, ExifBlock(0, false, "2019:07:14 10:30:00"));
  EXPECT_EQ(FromJpeg("GIF89a"), std::nullopt);
  EXPECT_EQ(FromJpeg(""), std::nullopt);
  // After the picture data's start, a block is no header.
  EXPECT_EQ(FromJpeg(std::string("\xFF\xD8\xFF\xDA", 4) + exif), std::nullopt);
  // A block length that runs past what was read.
  EXPECT_EQ(FromJpeg(std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6) + exif), std::nullopt);
  // A zero length would never move on.
  EXPECT_EQ(FromJpeg(std::string("\xFF\xD8\xFF\xE0\x00\x00", 6) + exif), std::nullopt);
}

}  // namespace
}  // namespace imagesaver
