// Colour management: pictures whose files carry a wide-gamut profile (Adobe
// RGB, ProPhoto RGB from Debian's colour profiles) are shown as the sRGB
// picture they were made from; pictures that say nothing, or say sRGB, are
// left byte for byte as decoded; a damaged profile is ignored.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/Daskelscreen.h"
#include "pictures/PictureFixtures.h"
#include "platform/headless/MemoryFileSystem.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The mean absolute difference of all samples, 0 to 1.
double MeanError(const TBitmap& a, const TBitmap& b) {
  // The checks record a failure but do not leave the function, since the ASSERT forms cannot be
  // used where a value is returned. Returning 1, the largest possible error, makes the upper
  // bounds in the callers fail too and keeps the loops from reading past the smaller bitmap.
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.Row(y)[x] - b.Row(y)[x]);
  // 255.0 comes first so that the whole product is worked out as a double.
  return sum / (255.0 * 3 * a.Width() * a.Height());
}

// Compares only the width * 3 bytes of samples in each row, so anything a row holds beyond them
// has no effect.
bool SameBytes(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.Width()) * 3) != 0) return false;
  return true;
}

// The chunk stores gamma times 100000 as a four-byte integer, so 1/1.8 is written as 55556.
std::string GamaChunk(double fileGamma) { return PngChunk("gAMA", Be(std::lround(fileGamma * 100000), 4)); }

// The chunk has no labels, so the order is fixed: white, red, green, blue, each as x and then y.
// The scale is that of gAMA, so 0.3127 becomes 31270.
std::string ChrmChunk(const Chromaticities& c) {
  std::string body;
  for (double v : {c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY})
    body += Be(std::lround(v * 100000), 4);
  return PngChunk("cHRM", body);
}

// Puts an ICCP chunk into a finished WebP file. The assembled bytes belong to the WebP library's
// allocator, so they are copied into the string before WebPDataClear frees them.
std::string WithWebpProfile(const std::string& webp, const Bytes& profile) {
  const WebPData in{reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size()};
  WebPMux* mux = WebPMuxCreate(&in, 1);
  const WebPData icc{profile.data(), profile.size()};
  WebPMuxSetChunk(mux, "ICCP", &icc, 1);
  WebPData out{};
  WebPMuxAssemble(mux, &out);
  std::string s(reinterpret_cast<const char*>(out.bytes), out.size);
  WebPDataClear(&out);
  WebPMuxDelete(mux);
  return s;
}

// Gives each test a fresh in-memory file system and the same small sRGB photo. Prepared stores a
// file there and runs it through PreparePicture, so the tests cover the whole way from file to
// bitmap and not a decoder alone.
class ColourManagement : public ::testing::Test {
 protected:
  // Prepared as a show prepares it, fitted to a control larger than the
  // picture, with colour management to sRGB or without.
  TBitmap Prepared(const std::string& name, const std::string& file, bool manage = true,
                   std::shared_ptr<const ColourTarget> target = std::make_shared<const ColourTarget>()) {
    const std::string path = "C:\\Pics\\" + name;
    files.AddFile(path, file);
    TPrepareRequest request;
    request.fit = true;
    // The control is larger than the picture and enlarging is off, so the result keeps its 96 by
    // 64 pixels. The comparisons with the original need the sizes to be equal.
    request.control = FitRequest{1024, 768, false};
    // Left null, the request asks for no colour management and the samples stay as decoded. A
    // ColourTarget without a display profile means sRGB.
    if (manage) request.colour = std::move(target);
    TPreparedPicture p = PreparePicture(&files, path, request);
    EXPECT_TRUE(p.decoded) << name;
    // The move is written out because a member of a local object is not moved by a plain return.
    return std::move(p.bitmap);
  }

  const TBitmap original = PhotoLike(96, 64, 3);
  headless::MemoryFileSystem files;
};

struct WideCase {
  const char* name;
  const char* profile;
  // The order matters: Name() treats every value from Jxl on as a JPEG XL file, so a new carrier
  // of another kind must go before Jxl.
  enum Carrier { Jpeg, JpegSegments, JpegSegmentsReversed, Png, WebpLossless, Heic, Avif, Jxl, JxlLossless } carrier;
};

// WithParamInterface is added here instead of deriving from TestWithParam, because
// ColourManagement already brings the Test base and there may be only one.
class WideGamut : public ColourManagement, public ::testing::WithParamInterface<WideCase> {
 protected:
  std::string File(const TBitmap& pixels, const Bytes& profile) const {
    switch (GetParam().carrier) {
      // 65519 is the most profile data one JPEG segment can hold: 65535 less 2 bytes for the
      // length and 14 for the ICC tag, number and count. The next two cases use 200 to force
      // several segments.
      case WideCase::Jpeg: return WithJpegProfile(EncodeJpeg(pixels, {.quality = 97}), profile, 65519);
      case WideCase::JpegSegments: return WithJpegProfile(EncodeJpeg(pixels, {.quality = 97}), profile, 200);
      case WideCase::JpegSegmentsReversed:
        // The final argument stores the segments last first, so the reader has to order them by
        // their numbers and not by their place in the file.
        return WithJpegProfile(EncodeJpeg(pixels, {.quality = 97}), profile, 200, true);
      case WideCase::Png: return WithPngChunks(EncodePng(pixels), IccpChunk(profile));
      case WideCase::WebpLossless: return WithWebpProfile(EncodeWebp(pixels, {.lossless = true}), profile);
      case WideCase::Heic: return EncodeHeif(pixels, {.quality = 95, .iccProfile = profile});
      case WideCase::Avif: return EncodeAvif(pixels, {.quantizer = 8, .yuv = "444", .iccProfile = profile});
      case WideCase::Jxl: return EncodeJxl(pixels, {.distance = 0.5, .iccProfile = profile});
      case WideCase::JxlLossless: return EncodeJxl(pixels, {.distance = 0, .iccProfile = profile});
    }
    return {};
  }
  std::string Name() const {
    const auto c = GetParam().carrier;
    return std::string(GetParam().name) +
           (c == WideCase::Png            ? ".png"
            : c == WideCase::WebpLossless ? ".webp"
            : c == WideCase::Heic         ? ".heic"
            : c == WideCase::Avif         ? ".avif"
            : c >= WideCase::Jxl          ? ".jxl"
                                          : ".jpg");
  }
};

TEST_P(WideGamut, IsShownAsItsSrgbOriginal) {
  const Bytes profile = DebianProfile(GetParam().profile);
  ASSERT_FALSE(profile.empty()) << "Debian's colour profiles (colord-data) are missing";
  // InProfile turns the sRGB original into the numbers the profile would use for the same colours.
  // The file then carries both, and showing it must undo that step.
  const std::string file = File(InProfile(original, profile), profile);
  const double managed = MeanError(Prepared(Name(), file), original);
  const double asStored = MeanError(Prepared(Name(), file, false), original);
  std::printf("[ colour   ] %s: %.4f managed, %.4f as stored\n", GetParam().name, managed, asStored);
  // The bound is about 6 of 255 levels, which leaves room for the losses of the JPEG, HEIC, AVIF
  // and JPEG XL encoders.
  EXPECT_LT(managed, 0.025);
  // The fixture is wide enough that a reading without colour management
  // would fail the bound above.
  EXPECT_GT(asStored, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WideGamut,
    ::testing::Values(WideCase{"adobe_rgb_jpeg", "AdobeRGB1998.icc", WideCase::Jpeg},
                      WideCase{"prophoto_jpeg", "ProPhotoRGB.icc", WideCase::Jpeg},
                      WideCase{"adobe_rgb_jpeg_in_segments", "AdobeRGB1998.icc", WideCase::JpegSegments},
                      WideCase{"prophoto_jpeg_segments_last_first", "ProPhotoRGB.icc",
                               WideCase::JpegSegmentsReversed},
                      WideCase{"adobe_rgb_png", "AdobeRGB1998.icc", WideCase::Png},
                      WideCase{"prophoto_png", "ProPhotoRGB.icc", WideCase::Png},
                      WideCase{"prophoto_webp", "ProPhotoRGB.icc", WideCase::WebpLossless},
                      WideCase{"adobe_rgb_heic", "AdobeRGB1998.icc", WideCase::Heic},
                      WideCase{"prophoto_avif", "ProPhotoRGB.icc", WideCase::Avif},
                      WideCase{"adobe_rgb_jxl", "AdobeRGB1998.icc", WideCase::Jxl},
                      WideCase{"prophoto_jxl_lossless", "ProPhotoRGB.icc", WideCase::JxlLossless}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourManagement, PngGammaAndChromaticitiesAreHonoured) {
  // Stored with a power of 1.8 (a file gamma of 1/1.8) on sRGB's primaries.
  const TBitmap stored = InProfile(original, PowerProfile(1.8));
  // Tried with the gamma alone and then with sRGB's chromaticities added. Both describe the same
  // colours, so both must lead back to the original.
  for (const auto& [name, chunks] :
       {std::pair{"gama.png", GamaChunk(1 / 1.8)}, {"gama_chrm.png", GamaChunk(1 / 1.8) + ChrmChunk(Bt709Primaries)}}) {
    const std::string file = WithPngChunks(EncodePng(stored), chunks);
    EXPECT_LT(MeanError(Prepared(name, file), original), 0.01) << name;
    EXPECT_GT(MeanError(Prepared(name, file, false), original), 0.04) << name;
  }
}

TEST_F(ColourManagement, PicturesThatSayNothingOrSrgbAreLeftByteForByte) {
  const Bytes adobe = DebianProfile("AdobeRGB1998.icc");
  ASSERT_FALSE(adobe.empty());
  // These samples are in Adobe RGB. In srgb_chunk.png they come with both an sRGB chunk and the
  // Adobe profile, so a reader that followed the profile would change the bytes and fail.
  const TBitmap wide = InProfile(original, adobe);
  const std::string png = EncodePng(original);
  const std::string cases[][2] = {
      {"plain.jpg", EncodeJpeg(original)},
      {"plain.png", png},
      {"plain.webp", EncodeWebp(original, {.lossless = true})},
      // What image writers note for sRGB: the sRGB chunk (which goes
      // before a profile), or gamma 1/2.2 with sRGB's chromaticities.
      {"srgb_chunk.png", WithPngChunks(EncodePng(wide), PngChunk("sRGB", std::string(1, '\0')) + IccpChunk(adobe))},
      {"srgb_gama_chrm.png", WithPngChunks(png, GamaChunk(0.45455) + ChrmChunk(Bt709Primaries))},
  };
  // Compared with the unmanaged reading and not with the original, because the JPEG has already
  // lost a little in encoding.
  for (const auto& [name, file] : cases)
    EXPECT_TRUE(SameBytes(Prepared(name, file), Prepared(name, file, false))) << name;
}

TEST_F(ColourManagement, ABrokenProfileIsIgnored) {
  Bytes adobe = DebianProfile("AdobeRGB1998.icc");
  ASSERT_GT(adobe.size(), 200u);
  // An ICC profile starts with a 128-byte header and a four-byte tag count, so 150 bytes end in
  // the middle of the tag table.
  Bytes cut(adobe.begin(), adobe.begin() + 150);
  Bytes noise(adobe.size());
  // A fixed formula gives the same bytes on every run, starting 7, 138, 13.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 131 + 7);
  // Declares far more tags than it holds.
  Bytes lying = adobe;
  // Bytes 128 and 129 are the upper half of the big-endian tag count, which now claims more than
  // two billion tags.
  lying[128] = lying[129] = 0x7F;
  // A grey profile does not describe RGB pixels.
  cmsToneCurve* greyCurve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), greyCurve);
  // The profile holds its own copy of the curve, so this one can be freed before the profile is
  // saved.
  cmsFreeToneCurve(greyCurve);
  cmsUInt32Number n = 0;
  // With a null buffer the call only reports the size in n; the second call fills the buffer.
  cmsSaveProfileToMem(grey, nullptr, &n);
  Bytes greyBytes(n);
  cmsSaveProfileToMem(grey, greyBytes.data(), &n);
  cmsCloseProfile(grey);
  const std::string jpeg = EncodeJpeg(original);
  for (const auto& [name, profile] : {std::pair{"cut", cut}, {"noise", noise}, {"lying", lying}, {"grey", greyBytes}}) {
    const std::string file = WithJpegProfile(jpeg, profile, 300);
    EXPECT_TRUE(SameBytes(Prepared(std::string(name) + ".jpg", file), Prepared("plain.jpg", jpeg))) << name;
  }
  // Segments that do not make a whole profile (one of two missing).
  std::string half = WithJpegProfile(jpeg, adobe, adobe.size() / 2 + 1);
  // The ICC tag follows two bytes of marker and two of length, so the segment starts 4 bytes
  // before the second tag.
  const std::size_t second = half.find("ICC_PROFILE", half.find("ICC_PROFILE") + 1) - 4;
  // The length field counts itself but not the marker, hence the 2 added to it. The casts keep
  // bytes above 0x7F from turning negative.
  half.erase(second, 2 + (static_cast<unsigned char>(half[second + 2]) << 8 | static_cast<unsigned char>(half[second + 3])));
  EXPECT_TRUE(SameBytes(Prepared("half.jpg", half), Prepared("plain.jpg", jpeg)));
}

TEST_F(ColourManagement, GoesToTheDisplaysProfileWhenItHasOne) {
  // On an Adobe RGB display, an Adobe RGB picture is shown as stored and an
  // sRGB one is taken into Adobe RGB.
  const Bytes adobe = DebianProfile("AdobeRGB1998.icc");
  const Bytes srgb = DebianProfile("sRGB.icc");
  auto display = std::make_shared<ColourTarget>();
  display->displayProfile = adobe;
  const TBitmap wide = InProfile(original, adobe);
  const std::string adobeFile = WithPngChunks(EncodePng(wide), IccpChunk(adobe));
  // The source and the display have the same profile and PNG loses nothing, so not a single byte
  // may change.
  EXPECT_TRUE(SameBytes(Prepared("adobe.png", adobeFile, true, display), wide));
  const std::string srgbFile = WithPngChunks(EncodePng(original), IccpChunk(srgb));
  EXPECT_LT(MeanError(Prepared("srgb.png", srgbFile, true, display), wide), 0.01);
  // A display profile that cannot be used counts as sRGB.
  auto broken = std::make_shared<ColourTarget>();
  // 100 bytes do not even make up the profile header. The picture must then come out as on an sRGB
  // display, close to the original.
  broken->displayProfile = Bytes(adobe.begin(), adobe.begin() + 100);
  EXPECT_LT(MeanError(Prepared("adobe.png", adobeFile, true, broken), original), 0.025);
}

TEST_F(ColourManagement, HeicColourBoxByCodePointsIsHonoured) {
  // Display P3 with sRGB's curve, as phones write it.
  const cmsCIExyY white{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  // The constants of the sRGB curve in the library's order: above 0.04045 it is ((x + 0.055) /
  // 1.055) to the power 2.4, below it x / 12.92.
  const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  // The three channels share one curve, so it is freed once.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE h = cmsCreateRGBProfile(&white, &p3, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(h, nullptr, &n);
  Bytes profile(n);
  cmsSaveProfileToMem(h, profile.data(), &n);
  cmsCloseProfile(h);
  // The profile only prepares the samples and is not put into the file. All the reader gets are
  // the code points, 12 for the Display P3 primaries and 13 for the sRGB curve.
  const std::string p3File = EncodeHeif(InProfile(original, profile), {.quality = 95, .nclxPrimaries = 12, .nclxTransfer = 13});
  const double managed = MeanError(Prepared("p3.heic", p3File), original);
  const double asStored = MeanError(Prepared("p3.heic", p3File, false), original);
  std::printf("[ colour   ] display_p3_heic_nclx: %.4f managed, %.4f as stored\n", managed, asStored);
  EXPECT_LT(managed, 0.025);
  // Lower than the bound for the wide profiles, since Display P3 lies nearer to sRGB.
  EXPECT_GT(asStored, 0.02);
  // sRGB's own code points leave the picture as decoded.
  const std::string srgbFile = EncodeHeif(original, {.quality = 95, .nclxPrimaries = 1, .nclxTransfer = 13});
  EXPECT_TRUE(SameBytes(Prepared("srgb.heic", srgbFile), Prepared("srgb.heic", srgbFile, false)));
}

struct CodePointCase {
  int primaries, transfer;
  // nearSrgb is looked at only where described is true.
  bool described, nearSrgb;
};

class CodePoints : public ::testing::TestWithParam<CodePointCase> {};

TEST_P(CodePoints, NameColoursOrNothing) {
  const CodePointCase& c = GetParam();
  const auto d = DescribeCodePoints(c.primaries, c.transfer);
  // Asserted, so a wrong answer ends the test before the description is read.
  ASSERT_EQ(d.has_value(), c.described);
  if (d) {
    EXPECT_EQ(NearSrgb(*d), c.nearSrgb);
  }
}

// Unspecified code points count as sRGB, which leaves such pictures alone. The PQ and HLG curves
// give no description at all, even though their primaries are the same as in the BT.2020 row,
// which has one.
INSTANTIATE_TEST_SUITE_P(Table, CodePoints,
                         ::testing::Values(CodePointCase{1, 13, true, true},    // sRGB
                                           CodePointCase{2, 2, true, true},     // unspecified
                                           CodePointCase{1, 1, true, true},     // BT.709
                                           CodePointCase{12, 13, true, false},  // Display P3
                                           CodePointCase{9, 14, true, false},   // BT.2020
                                           CodePointCase{1, 8, true, false},    // linear
                                           CodePointCase{9, 16, false, false},  // PQ
                                           CodePointCase{9, 18, false, false},  // HLG
                                           CodePointCase{10, 13, false, false}, // XYZ
                                           CodePointCase{0, 13, false, false}));

}  // namespace
