// Writes the seed files of the picture fuzzers: small, valid files of each
// layout the decoders know. Run: picture-fuzz-seeds tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Daskelscreen/BmpReader.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// The folder is made with its missing parents first, because an ofstream does not create folders.
// Binary mode keeps a 0x0A byte from becoming two bytes on Windows, which would spoil the picture
// data. A file of the same name is replaced, so a second run into the same corpus leaves no
// duplicates.
void Write(const std::filesystem::path& folder, const std::string& name, const std::string& data) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const TBitmap photo = PhotoLike(24, 16, 5);

  const auto jpeg = root / "jpeg";
  Write(jpeg, "baseline.jpg", EncodeJpeg(photo, {.quality = 75}));
  Write(jpeg, "progressive.jpg", EncodeJpeg(photo, {.quality = 75, .progressive = true}));
  Write(jpeg, "grey.jpg", EncodeJpeg(photo, {.quality = 75, .grayscale = true}));
  Write(jpeg, "sideways.jpg", EncodeJpeg(photo, {.quality = 75, .orientation = 6}));
  Write(jpeg, "mirrored_big_endian.jpg", EncodeJpeg(photo, {.quality = 75, .orientation = 7, .bigEndianExif = true}));
  const std::uint8_t ink[4] = {200, 30, 90, 250};
  Write(jpeg, "cmyk.jpg", EncodeCmykJpeg(8, 8, ink));

  // Colour profiles: a plain one, and one split over three segments.
  const std::vector<std::uint8_t> profile = PowerProfile(1.8);
  const TBitmap inProfile = InProfile(photo, profile);
  Write(jpeg, "profile.jpg", WithJpegProfile(EncodeJpeg(inProfile, {.quality = 75}), profile, 65519));
  // Adding one to the piece size keeps the count at three whatever the remainder. A 301-byte
  // profile gives pieces of 101, 101 and 99 bytes, whereas 301 / 3 = 100 would leave a fourth
  // piece of a single byte.
  Write(jpeg, "profile_in_segments.jpg",
        WithJpegProfile(EncodeJpeg(inProfile, {.quality = 75}), profile, profile.size() / 3 + 1));

  const auto gif = root / "gif";
  const std::vector<TColor> palette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  GifFrame f;
  f.width = 9;
  f.height = 10;
  // One index per pixel, 9 * 10 = 90, each within the four palette entries. Nine is not a multiple
  // of four, so the pattern shifts from row to row: row 1 begins at i = 9, which is index 1.
  for (int i = 0; i < 90; ++i) f.indices.push_back(static_cast<std::uint8_t>(i % 4));
  Write(gif, "plain.gif", EncodeGif({9, 10, palette, {f}}));
  GifFrame t = f;
  // The 9 x 10 frame lies at columns 2 to 10 and rows 1 to 10 of the 12 x 12 canvas, so this file
  // also has canvas that no frame covers.
  t.left = 2;
  t.top = 1;
  t.transparent = 3;
  t.interlaced = true;
  Write(gif, "interlaced_transparent.gif", EncodeGif({12, 12, palette, {t}}));
  GifFrame local = f;
  local.localPalette = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};
  Write(gif, "two_frames_local_palette.gif", EncodeGif({9, 10, palette, {local, f}}));

  const auto bmp = root / "bmp";
  TBitmap small(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) small.SetPixel(x, y, RGB(x * 50, y * 80, 200));
  Write(bmp, "rgb24.bmp", WriteBmp(small));
  // A negative height marks rows stored from the top down. Three rows are built whatever the
  // height says, so callers must pass 3 or -3.
  auto indexed = [&](int header, int bits, std::int32_t height) {
    BmpSpec s;
    s.headerSize = header;
    s.width = 5;
    s.height = height;
    s.bits = bits;
    s.palette = palette;
    if (bits > 2) s.palette.resize(static_cast<std::size_t>(1) << std::min(bits, 4), RGB(9, 9, 9));
    // The 12-byte header has no field for the number of colours, so an 8-bit table after it has to
    // be the full 256 entries long. The other headers state the count in colorsUsed, and 16
    // entries are enough there.
    if (header == 12 && bits == 8) s.palette.resize(256, RGB(9, 9, 9));
    if (header != 12 && bits <= 8) s.colorsUsed = static_cast<std::uint32_t>(s.palette.size());
    std::vector<std::vector<std::uint32_t>> rows(3);
    // Only indices 0 and 1 occur, so the same checkerboard fits into one bit as well as into
    // eight.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) rows[y].push_back(static_cast<std::uint32_t>(x + y) % 2);
    s.pixels = PackRows(rows, bits);
    return BuildBmp(s);
  };
  Write(bmp, "core_8bit.bmp", indexed(12, 8, 3));
  Write(bmp, "info_1bit.bmp", indexed(40, 1, 3));
  Write(bmp, "info_4bit_top_down.bmp", indexed(40, 4, -3));
  Write(bmp, "v5_8bit.bmp", indexed(124, 8, 3));
  BmpSpec rle;
  rle.width = 6;
  rle.height = 3;
  rle.bits = 8;
  rle.compression = 1;
  rle.palette = palette;
  rle.colorsUsed = 4;
  const std::uint8_t rle8[] = {3, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 1, 1, 2, 3, 0, 1};
  rle.pixels.assign(reinterpret_cast<const char*>(rle8), sizeof rle8);
  Write(bmp, "rle8.bmp", BuildBmp(rle));
  rle.bits = 4;
  rle.compression = 2;
  const std::uint8_t rle4[] = {6, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 0, 0, 1};
  rle.pixels.assign(reinterpret_cast<const char*>(rle4), sizeof rle4);
  Write(bmp, "rle4.bmp", BuildBmp(rle));
  BmpSpec fields;
  fields.headerSize = 108;
  fields.width = 4;
  fields.height = 2;
  fields.bits = 16;
  fields.compression = 3;
  fields.masks[0] = 0xF800;
  fields.masks[1] = 0x07E0;
  fields.masks[2] = 0x001F;
  // The first row holds the bits of each mask alone and then those of all three together, so each
  // channel is seen at its full value by itself and in white.
  fields.pixels = PackRows({{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0, 0x1234, 0x8000, 0x0400}}, 16);
  Write(bmp, "v4_565.bmp", BuildBmp(fields));
  // The same spec is reused: width and compression carry over, while the depth, all three masks
  // and the pixels have to change together, since PackRows packs for the depth it is given. The
  // height of -2 matches the two rows passed below.
  fields.headerSize = 40;
  fields.bits = 32;
  fields.height = -2;
  fields.masks[0] = 0xFF0000;
  fields.masks[1] = 0xFF00;
  fields.masks[2] = 0xFF;
  fields.pixels = PackRows({{0xFF0000, 0xFF00, 0xFF, 0xFFFFFF}, {0, 0x123456, 0x800000, 0x40}}, 32);
  Write(bmp, "info_32bit_fields_top_down.bmp", BuildBmp(fields));

  std::vector<std::uint8_t> alpha;
  // One value per pixel of photo, 24 * 16 = 384, so this array fits only pictures of that size.
  // The cast wraps at 256 (i = 37 gives 259, stored as 3), and because 7 is odd the first 256
  // pixels take on every alpha value once.
  for (int i = 0; i < 24 * 16; ++i) alpha.push_back(static_cast<std::uint8_t>(i * 7));
  const auto png = root / "png";
  Write(png, "rgb8.png", EncodePng(photo));
  Write(png, "iccp.png", WithPngChunks(EncodePng(inProfile), IccpChunk(profile)));
  // PNG stores these numbers multiplied by 100000. 55556 is 1 / 1.8, the counterpart of the power
  // 1.8 that the profile was made with, and cHRM lists x and y of the white point first, then of
  // red, green and blue.
  Write(png, "gama_chrm.png",
        WithPngChunks(EncodePng(inProfile), PngChunk("gAMA", Be(55556, 4)) +
                                                PngChunk("cHRM", Be(31270, 4) + Be(32900, 4) + Be(64000, 4) +
                                                                     Be(33000, 4) + Be(30000, 4) + Be(60000, 4) +
                                                                     Be(15000, 4) + Be(6000, 4))));
  Write(root / "colour", "power_1_8.icc", std::string(profile.begin(), profile.end()));
  const std::vector<std::uint8_t> linear = PowerProfile(1.0);
  Write(root / "colour", "linear.icc", std::string(linear.begin(), linear.end()));
  Write(png, "grey16_interlaced.png", EncodePng(photo, {.colorType = 0, .bitDepth = 16, .interlaced = true}));
  Write(png, "grey2.png", EncodePng(photo, {.colorType = 0, .bitDepth = 2}));
  Write(png, "palette4_transparent.png",
        EncodePng(Quadrants(9, 7, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(9, 9, 9)),
                  {.colorType = 3, .bitDepth = 4, .alpha = {0, 128}}));
  Write(png, "rgba16.png", EncodePng(photo, {.colorType = 6, .bitDepth = 16, .alpha = alpha}));
  Write(png, "grey_alpha8_interlaced.png", EncodePng(photo, {.colorType = 4, .interlaced = true, .alpha = alpha}));

  const auto webp = root / "webp";
  Write(webp, "lossy.webp", EncodeWebp(photo, {.quality = 60}));
  Write(webp, "lossless.webp", EncodeWebp(photo, {.lossless = true}));
  Write(webp, "lossy_alpha.webp", EncodeWebp(photo, {.quality = 60, .alpha = alpha}));
  Write(webp, "lossless_alpha.webp", EncodeWebp(photo, {.lossless = true, .alpha = alpha}));
  Write(webp, "animated.webp", EncodeWebp(photo, {.lossless = true, .laterFrames = {PhotoLike(24, 16, 6)}}));

  const auto heif = root / "heif";
  Write(heif, "plain.heic", EncodeHeif(photo, {.quality = 50}));
  Write(heif, "turned.heic", EncodeHeif(photo, {.quality = 50, .orientation = 6}));
  Write(heif, "alpha.heic", EncodeHeif(photo, {.quality = 50, .alpha = alpha}));
  // An item location table of extents that take no bytes: refused before any other box is read.
  Write(heif, "location-table-of-empty-extents.heic", HeifLocationBomb(3, 4));

  const auto avif = root / "avif";
  Write(avif, "420.avif", EncodeAvif(photo, {.quantizer = 40}));
  Write(avif, "444_10bit_alpha.avif", EncodeAvif(photo, {.quantizer = 40, .yuv = "444", .depth = 10, .alpha = alpha}));
  Write(avif, "grey_turned_mirrored.avif", EncodeAvif(photo, {.quantizer = 40, .yuv = "400", .irot = 1, .imir = 0}));
  Write(avif, "sequence.avif", EncodeAvif(photo, {.quantizer = 40, .laterFrames = {PhotoLike(24, 16, 6)}}));

  const auto jxl = root / "jxl";
  Write(jxl, "lossy.jxl", EncodeJxl(photo, {.distance = 2}));
  Write(jxl, "lossless_alpha.jxl", EncodeJxl(photo, {.distance = 0, .alpha = alpha}));
  GifFrame first = f, second = f;
  first.delay = second.delay = 10;
  // Moving each index on by one changes the colour of every pixel, so the two frames of the
  // animation have none in common.
  for (auto& i : second.indices) i = static_cast<std::uint8_t>((i + 1) % 4);
  Write(jxl, "animation.jxl", EncodeJxlFrom(EncodeGif({9, 10, palette, {first, second}}), ".gif"));
  return 0;
}
