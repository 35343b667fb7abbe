// AVIF and JPEG XL: what the decoders make of files from Debian's own
// encoders, set against what Debian's own decoders make of them; an
// animation's first frame, turned pictures, and the refusal of damaged and
// oversized files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "Daskelscreen/AvifDecoder.h"
#include "Daskelscreen/JpegDecoder.h"
#include "Daskelscreen/JxlDecoder.h"
#include "Daskelscreen/PngDecoder.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

constexpr TColor kBack = RGB(12, 34, 56);

// The mean of every sample's difference, on a scale of 0 to 1.
double MeanError(const TBitmap& a, const TBitmap& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.Row(y)[x] - b.Row(y)[x]);
  return sum / 255.0 / (3.0 * a.Width() * a.Height());
}

std::vector<std::uint8_t> SomeAlpha(int w, int h) {
  std::vector<std::uint8_t> a;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.push_back(static_cast<std::uint8_t>(x < 4 ? 0 : x > w - 4 ? 255 : (x * 3 + y * 2) & 0xFF));
  return a;
}

struct ToolCase {
  const char* name;
  const char* extension;
  std::function<std::string(const TBitmap&, const std::vector<std::uint8_t>& alpha)> encode;
  TBitmap (*decode)(std::string_view, TColor);
  const char* tool;
  bool alpha;
  bool grey;      // then only the tool's reading is compared
  bool lossless;  // then the original comes back exactly as well
};

class AgainstDebiansDecoders : public ::testing::TestWithParam<ToolCase> {};

// The original as it shows over the background.
TBitmap Shown(const TBitmap& picture, const std::vector<std::uint8_t>& alpha) {
  if (alpha.empty()) return picture;
  TBitmap b(picture.Width(), picture.Height());
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(picture.Width()) * 4);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      std::copy_n(picture.Row(y) + 3 * x, 3, &bgra[4 * static_cast<std::size_t>(x)]);
      bgra[4 * static_cast<std::size_t>(x) + 3] = alpha[static_cast<std::size_t>(y) * picture.Width() + x];
    }
    FlattenAlphaRow(bgra.data(), b.Row(y), picture.Width(), kBack);
  }
  return b;
}

TEST_P(AgainstDebiansDecoders, MatchWithinAHundredthAndLosslessFilesExactly) {
  const ToolCase& c = GetParam();
  // Odd sizes: subsampled chroma and the codecs' blocks overhang.
  const TBitmap original = PhotoLike(123, 77, 3);
  const std::vector<std::uint8_t> alpha = c.alpha ? SomeAlpha(123, 77) : std::vector<std::uint8_t>{};
  const std::string file = c.encode(original, alpha);
  const TBitmap ours = c.decode(file, kBack);
  const TBitmap theirs = DecodePng(DecodeWithTool(c.tool, file, c.extension), kBack);
  ASSERT_EQ(ours.Width(), theirs.Width());
  ASSERT_EQ(ours.Height(), theirs.Height());
  ASSERT_EQ(ours.Width(), 123);
  ASSERT_EQ(ours.Height(), 77);
  const double error = MeanError(ours, theirs);
  RecordProperty("mean_error_against_tool", std::to_string(error));
  EXPECT_LE(error, 0.01);
  if (c.grey) return;
  const TBitmap shown = Shown(original, alpha);
  if (c.lossless) EXPECT_TRUE(ours.SamePixels(shown));
  // A lossy file still looks like its original.
  EXPECT_LE(MeanError(ours, shown), 0.03);
}

using Alpha = std::vector<std::uint8_t>;

INSTANTIATE_TEST_SUITE_P(
    Files, AgainstDebiansDecoders,
    ::testing::Values(
        ToolCase{"avif_420", ".avif", [](const TBitmap& p, const Alpha&) { return EncodeAvif(p); }, DecodeAvif,
                 "avifdec", false, false, false},
        ToolCase{"avif_444_10bit", ".avif",
                 [](const TBitmap& p, const Alpha&) { return EncodeAvif(p, {.yuv = "444", .depth = 10}); }, DecodeAvif,
                 "avifdec", false, false, false},
        ToolCase{"avif_422_12bit", ".avif",
                 [](const TBitmap& p, const Alpha&) { return EncodeAvif(p, {.yuv = "422", .depth = 12}); }, DecodeAvif,
                 "avifdec", false, false, false},
        ToolCase{"avif_grey", ".avif", [](const TBitmap& p, const Alpha&) { return EncodeAvif(p, {.yuv = "400"}); },
                 DecodeAvif, "avifdec", false, true, false},
        ToolCase{"avif_alpha", ".avif", [](const TBitmap& p, const Alpha& a) { return EncodeAvif(p, {.alpha = a}); },
                 DecodeAvif, "avifdec", true, false, false},
        ToolCase{"avif_lossless", ".avif", [](const TBitmap& p, const Alpha&) { return EncodeAvif(p, {.lossless = true}); },
                 DecodeAvif, "avifdec", false, false, true},
        ToolCase{"jxl_lossy", ".jxl", [](const TBitmap& p, const Alpha&) { return EncodeJxl(p); }, DecodeJxl, "djxl",
                 false, false, false},
        ToolCase{"jxl_alpha", ".jxl", [](const TBitmap& p, const Alpha& a) { return EncodeJxl(p, {.alpha = a}); },
                 DecodeJxl, "djxl", true, false, false},
        ToolCase{"jxl_lossless", ".jxl", [](const TBitmap& p, const Alpha&) { return EncodeJxl(p, {.distance = 0}); },
                 DecodeJxl, "djxl", false, false, true},
        ToolCase{"jxl_lossless_alpha", ".jxl",
                 [](const TBitmap& p, const Alpha& a) { return EncodeJxl(p, {.distance = 0, .alpha = a}); }, DecodeJxl,
                 "djxl", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each quadrant's colour sampled away from the edges: what the lossy coding keeps.
void ExpectQuadrants(const TBitmap& b, const TColor (&colours)[4], const std::string& what) {
  const int w = b.Width(), h = b.Height();
  const int xs[4] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4}, ys[4] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
  for (int q = 0; q < 4; ++q) {
    const TColor got = b.Pixel(xs[q], ys[q]);
    EXPECT_NEAR(RedOf(got), RedOf(colours[q]), 24) << what << " quadrant " << q;
    EXPECT_NEAR(GreenOf(got), GreenOf(colours[q]), 24) << what << " quadrant " << q;
    EXPECT_NEAR(BlueOf(got), BlueOf(colours[q]), 24) << what << " quadrant " << q;
  }
}

constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

TEST(AvifDecoder, AnImageSequenceShowsItsFirstFrame) {
  const TBitmap first = Quadrants(64, 48, kRed, kGreen, kBlue, kWhite);
  const TBitmap second = Quadrants(64, 48, kWhite, kBlue, kGreen, kRed);
  const std::string file = EncodeAvif(first, {.laterFrames = {second, second}});
  const TBitmap b = DecodeAvif(file, kBack);
  ASSERT_EQ(b.Width(), 64);
  ASSERT_EQ(b.Height(), 48);
  ExpectQuadrants(b, {kRed, kGreen, kBlue, kWhite}, "first frame");
}

TEST(JxlDecoder, AnAnimationShowsItsFirstFrameExactly) {
  // Made losslessly from a GIF animation; the frames differ everywhere.
  const std::vector<TColor> palette = {kRed, kGreen, kBlue, kWhite};
  GifFrame one, two;
  one.width = two.width = 20;
  one.height = two.height = 14;
  // A frame of no duration would be part of the next one.
  one.delay = two.delay = 50;
  for (int i = 0; i < 20 * 14; ++i) {
    one.indices.push_back(static_cast<std::uint8_t>((i / 3 + i / 20) % 4));
    two.indices.push_back(static_cast<std::uint8_t>((i / 3 + i / 20 + 1) % 4));
  }
  const std::string file = EncodeJxlFrom(EncodeGif({20, 14, palette, {one, two}}), ".gif");
  const TBitmap b = DecodeJxl(file, kBack);
  ASSERT_EQ(b.Width(), 20);
  ASSERT_EQ(b.Height(), 14);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(b.Pixel(x, y), palette[one.indices[static_cast<std::size_t>(y) * 20 + x]]) << x << "," << y;
}

struct TurnCase {
  int irot, imir;
  TColor tl, tr, bl, br;  // the stored quadrants red, green / blue, white, where they show
  bool sideways;
};

class AvifTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(AvifTurns, ShowAsTheRotationAndMirrorPropertiesSay) {
  const TurnCase& c = GetParam();
  const TBitmap stored = Quadrants(64, 32, kRed, kGreen, kBlue, kWhite);
  const TBitmap b = DecodeAvif(EncodeAvif(stored, {.quantizer = 10, .irot = c.irot, .imir = c.imir}), kBack);
  ASSERT_EQ(b.Width(), c.sideways ? 32 : 64);
  ASSERT_EQ(b.Height(), c.sideways ? 64 : 32);
  ExpectQuadrants(b, {c.tl, c.tr, c.bl, c.br}, "irot " + std::to_string(c.irot) + " imir " + std::to_string(c.imir));
}

// The rotation turns anticlockwise; the mirror follows it.
INSTANTIATE_TEST_SUITE_P(Properties, AvifTurns,
                         ::testing::Values(TurnCase{1, -1, kGreen, kWhite, kRed, kBlue, true},
                                           TurnCase{2, -1, kWhite, kBlue, kGreen, kRed, false},
                                           TurnCase{3, -1, kBlue, kRed, kWhite, kGreen, true},
                                           TurnCase{-1, 0, kBlue, kWhite, kRed, kGreen, false},
                                           TurnCase{-1, 1, kGreen, kRed, kWhite, kBlue, false},
                                           TurnCase{1, 0, kRed, kBlue, kGreen, kWhite, true},
                                           TurnCase{1, 1, kWhite, kGreen, kBlue, kRed, true}));

// cjxl keeps a JPEG's EXIF orientation in the stream it makes of the JPEG.
TEST(JxlDecoder, ShowsAPictureTurnedAsTheFileSays) {
  const TBitmap stored = Quadrants(64, 32, kRed, kGreen, kBlue, kWhite);
  const TBitmap b = DecodeJxl(EncodeJxlFrom(EncodeJpeg(stored, {.quality = 95, .orientation = 6}), ".jpg"), kBack);
  ASSERT_EQ(b.Width(), 32);
  ASSERT_EQ(b.Height(), 64);
  // Turned clockwise to show.
  ExpectQuadrants(b, {kBlue, kRed, kWhite, kGreen}, "orientation 6");
}

TEST(AvifDecoder, TurnedPicturesAreFittedAfterTurning) {
  const TBitmap stored = Quadrants(64, 32, kRed, kGreen, kBlue, kWhite);
  const std::string file = EncodeAvif(stored, {.quantizer = 10, .irot = 1});
  const FitRequest fit{16, 16, false};
  const TBitmap b = DecodeAvif(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), kBack, &fit);
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 16);
  ExpectQuadrants(b, {kGreen, kWhite, kRed, kBlue}, "fitted");
}

// The item's spatial extent claims another size.
std::string AvifClaiming(std::uint32_t w, std::uint32_t h, int realW = 24, int realH = 16) {
  std::string avif = EncodeAvif(PhotoLike(realW, realH, 3));
  const auto at = avif.find("ispe");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(avif.substr(at + 8, 8), Be(realW, 4) + Be(realH, 4));
  avif.replace(at + 8, 8, Be(w, 4) + Be(h, 4));
  return avif;
}

// A JPEG XL stream of a header alone: the signature, a size of w x h and
// default metadata, written as the format packs its fields (least
// significant bit first).
std::string JxlClaiming(std::uint32_t w, std::uint32_t h) {
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bits.push_back(((v >> i) & 1) != 0);
  };
  // Not a small size; each side as selector 3 (30 bits, less one).
  put(0, 1);
  put(3, 2);
  put(h - 1, 30);
  put(0, 3);  // no aspect ratio: the width follows
  put(3, 2);
  put(w - 1, 30);
  put(1, 1);  // all metadata default
  std::string jxl = "\xFF\x0A";
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned byte = 0;
    for (std::size_t k = 0; k < 8 && i + k < bits.size(); ++k) byte |= (bits[i + k] ? 1u : 0u) << k;
    jxl += static_cast<char>(byte);
  }
  return jxl + std::string(64, '\0');
}

struct BadCase {
  const char* name;
  std::function<std::string()> file;
  TBitmap (*decode)(std::string_view, TColor);
  const char* why;  // part of the refusal's message; null: any refusal
};

class BadAvifAndJxl : public ::testing::TestWithParam<BadCase> {};

// Refused with a PictureError; an oversized one for its size, before
// anything of that size exists.
TEST_P(BadAvifAndJxl, AreRefusedWithAPictureError) {
  const std::string file = GetParam().file();
  const char* why = GetParam().why;
  const int answer = InChildWithMemoryLimit(64 << 20, [&] {
    try {
      GetParam().decode(file, kBack);
    } catch (const PictureError& e) {
      return !why || std::string(e.what()).find(why) != std::string::npos ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(answer, 0);
}

const std::string& SomeAvif() { static const std::string s = EncodeAvif(PhotoLike(40, 30, 5)); return s; }
const std::string& SomeJxl() { static const std::string s = EncodeJxl(PhotoLike(40, 30, 6)); return s; }
std::string Half(const std::string& s) { return s.substr(0, s.size() / 2); }

INSTANTIATE_TEST_SUITE_P(
    Files, BadAvifAndJxl,
    ::testing::Values(
        BadCase{"avif_empty", [] { return std::string(); }, DecodeAvif, nullptr},
        BadCase{"avif_truncated", [] { return Half(SomeAvif()); }, DecodeAvif, nullptr},
        BadCase{"avif_not_avif", [] { return SomeJxl(); }, DecodeAvif, nullptr},
        // 288 MB at three bytes a pixel.
        BadCase{"avif_12000x8000", [] { return AvifClaiming(12000, 8000); }, DecodeAvif, "too large"},
        BadCase{"avif_zero_wide", [] { return AvifClaiming(0, 16); }, DecodeAvif, nullptr},
        // A stream larger than the picture the file states: the AV1 decoder
        // refuses its frame before making it.
        BadCase{"avif_stream_larger_than_stated", [] { return AvifClaiming(24, 16, 1600, 1200); }, DecodeAvif,
                "failed"},
        BadCase{"jxl_empty", [] { return std::string(); }, DecodeJxl, nullptr},
        BadCase{"jxl_truncated", [] { return Half(SomeJxl()); }, DecodeJxl, nullptr},
        BadCase{"jxl_not_jxl", [] { return SomeAvif(); }, DecodeJxl, nullptr},
        BadCase{"jxl_12000x8000", [] { return JxlClaiming(12000, 8000); }, DecodeJxl, "too large"},
        BadCase{"jxl_one_by_2_to_30", [] { return JxlClaiming(1, 1u << 30); }, DecodeJxl, "too large"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
