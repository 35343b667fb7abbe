/*
 * Builds bitmap files in memory from a BmpSpec and checks what ReadBmp makes of them. In the pixel
 * suites a function of x and y or a fixed value gives the pixels, FileRows puts them in file
 * order, PackRows packs them to the bit depth and BuildBmp makes the file; the decoded bitmap is
 * then compared with the expected colours. The run-length cases bring their own byte streams
 * instead of packed rows. The refusal tests change a fresh copy of one valid spec, or cut a valid
 * file short, and expect a PictureError. The last test goes through WriteBmp and back.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Daskelscreen/BmpReader.h"
#include "pictures/PictureFixtures.h"

using namespace imagesaver;
using namespace imagesaver::fixtures;

namespace {

// The sixteen colours all differ, so a wrong index shows up as a wrong colour. Entry 0 is black,
// the same as a skipped run-length pixel, which is why the expected rows of the run-length cases
// contain no index 0.
const std::vector<TColor> kPalette16 = {
    RGB(0, 0, 0),     RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
    RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 255),
    RGB(10, 20, 30),  RGB(40, 50, 60),  RGB(70, 80, 90),  RGB(100, 110, 120),
    RGB(130, 140, 150), RGB(160, 170, 180), RGB(190, 200, 210), RGB(220, 230, 240)};

// An odd-sized picture, so rows need padding and nibbles and bits end mid-byte.
constexpr int W = 7, H = 5;

// The index a test picture holds at (x, y) in its shown orientation.
std::uint32_t IndexAt(int x, int y, int colours) { return static_cast<std::uint32_t>(x + 3 * y) % colours; }

// Rows in file order: bottom-up unless topDown.
template <class F>
std::vector<std::vector<std::uint32_t>> FileRows(bool topDown, F value) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (int i = 0; i < H; ++i) {
    // Bottom-up, the first stored row is the last one shown: with H = 5, i = 0 gives y = 4 and i =
    // 4 gives y = 0.
    const int y = topDown ? i : H - 1 - i;
    std::vector<std::uint32_t> row;
    for (int x = 0; x < W; ++x) row.push_back(value(x, y));
    rows.push_back(row);
  }
  return rows;
}

// The size is asserted first so that the loops stay inside the bitmap. The assertions return from
// this helper at the first wrong pixel, so one mistake gives one message and not thirty-five.
void ExpectPixels(const TBitmap& b, const std::function<TColor(int, int)>& expected) {
  ASSERT_EQ(b.Width(), W);
  ASSERT_EQ(b.Height(), H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(b.Pixel(x, y), expected(x, y)) << x << "," << y;
}

struct IndexedCase {
  int headerSize, bits;
  bool topDown;
};

class IndexedBitmap : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedBitmap, ReadsEveryPixelThroughThePalette) {
  const IndexedCase c = GetParam();
  // 1 bit gives 2 colours and 4 bits give 16. 8 bits are held at 16 as well, because kPalette16
  // has no more entries.
  const int colours = 1 << std::min(c.bits, 4);
  BmpSpec s;
  s.headerSize = c.headerSize;
  s.width = W;
  // A negative height is how the format marks rows stored top-down. FileRows must get the same
  // flag, or the picture would be expected upside down.
  s.height = c.topDown ? -H : H;
  s.bits = c.bits;
  s.palette.assign(kPalette16.begin(), kPalette16.begin() + colours);
  if (c.headerSize != 12 && c.bits == 8) s.colorsUsed = colours;  // a short table
  // The 12-byte header has no field for the number of colours, so an 8-bit table must be written
  // with all 256 entries. The filler colour is not in kPalette16, so a pixel that landed on it
  // would fail the comparison.
  if (c.headerSize == 12 && c.bits == 8) s.palette.resize(256, RGB(1, 2, 3));
  s.pixels = PackRows(FileRows(c.topDown, [&](int x, int y) { return IndexAt(x, y, colours); }), c.bits);
  const TBitmap b = ReadBmp(BuildBmp(s));
  ExpectPixels(b, [&](int x, int y) { return kPalette16[IndexAt(x, y, colours)]; });
}

// No 12-byte case is top-down, because that header keeps its height in an unsigned field.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IndexedBitmap,
    ::testing::Values(IndexedCase{12, 1, false}, IndexedCase{12, 4, false}, IndexedCase{12, 8, false},
                      IndexedCase{40, 1, false}, IndexedCase{40, 4, false}, IndexedCase{40, 8, false},
                      IndexedCase{40, 1, true}, IndexedCase{40, 4, true}, IndexedCase{40, 8, true},
                      IndexedCase{108, 4, false}, IndexedCase{124, 8, true}, IndexedCase{56, 1, false}));

// Stays within a byte for the whole picture: at x = 6, y = 4 it gives 216, 240 and 75. Red rises
// with x, blue falls with x and green follows y, so swapped channels or turned rows are noticed.
TColor Direct(int x, int y) { return RGB(x * 36, y * 60, 255 - x * 30); }

struct DirectCase {
  int headerSize;
  bool topDown;
};

class DirectBitmap : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectBitmap, Reads24And32BitPixels) {
  const DirectCase c = GetParam();
  for (int bits : {24, 32}) {
    BmpSpec s;
    s.headerSize = c.headerSize;
    s.width = W;
    s.height = c.topDown ? -H : H;
    s.bits = bits;
    // Stored as blue, green, red (and a fourth byte that is not colour).
    s.pixels = PackRows(FileRows(c.topDown, [&](int x, int y) {
                          // The channels are put together again with blue in the lowest byte. At
                          // 32 bits the top byte gets 0xAB, which must leave no trace in the
                          // decoded colour.
                          const TColor t = Direct(x, y);
                          return BlueOf(t) | (GreenOf(t) << 8) | (RedOf(t) << 16) | (bits == 32 ? 0xAB000000u : 0u);
                        }),
                        bits);
    // The 12-byte header is tried with 24 bits only.
    if (c.headerSize == 12 && bits == 32) continue;
    ExpectPixels(ReadBmp(BuildBmp(s)), Direct);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DirectBitmap,
                         ::testing::Values(DirectCase{12, false}, DirectCase{40, false}, DirectCase{40, true},
                                           DirectCase{108, false}, DirectCase{124, true}));

// 16- and 32-bit pixels with colour masks; each row gives a pixel value and
// the colour it must become.
struct MaskCase {
  const char* name;
  int headerSize, bits;
  std::uint32_t compression;
  // Red, green and blue, in that order. They are all zero in the cases with compression 0, where
  // the bit depth alone decides the layout.
  std::uint32_t masks[3];
  std::uint32_t value;
  TColor expected;
};

class BitFields : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BitFields, WidenEachChannelToEightBits) {
  const MaskCase& c = GetParam();
  BmpSpec s;
  s.headerSize = c.headerSize;
  s.width = W;
  s.height = H;
  s.bits = c.bits;
  s.compression = c.compression;
  std::copy(c.masks, c.masks + 3, s.masks);
  // Every pixel holds the same value, so a case tests the conversion of the channels and not their
  // position.
  s.pixels = PackRows(FileRows(false, [&](int, int) { return c.value; }), c.bits);
  ExpectPixels(ReadBmp(BuildBmp(s)), [&](int, int) { return c.expected; });
}

// The expected channels are value * 255 / maximum, rounded to the nearest. Five bits: 16 * 255 /
// 31 = 131.6, so 132. Six bits: 32 * 255 / 63 = 129.5, so 130. Ten bits: 512 becomes 128 and 4
// becomes 1. A channel whose mask is zero comes out as 0, as in missing_blue.
INSTANTIATE_TEST_SUITE_P(
    Masks, BitFields,
    ::testing::Values(
        MaskCase{"rgb555_plain", 40, 16, 0, {0, 0, 0}, (31u << 10) | (16u << 5) | 0u, RGB(255, 132, 0)},
        MaskCase{"rgb565_fields", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, (0u << 11) | (32u << 5) | 31u, RGB(0, 130, 255)},
        MaskCase{"rgb565_v4", 108, 16, 3, {0xF800, 0x07E0, 0x001F}, (31u << 11) | (63u << 5) | 0u, RGB(255, 255, 0)},
        MaskCase{"rgb444_v5", 124, 16, 3, {0x0F00, 0x00F0, 0x000F}, 0x0F85u, RGB(255, 136, 85)},
        MaskCase{"rgb32_plain", 40, 32, 0, {0, 0, 0}, 0x00123456u, RGB(0x12, 0x34, 0x56)},
        MaskCase{"bgr32_high_fields", 40, 32, 3, {0x0000FF00, 0x00FF0000, 0xFF000000}, 0x112233FFu, RGB(0x33, 0x22, 0x11)},
        MaskCase{"ten_bit_fields", 124, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, (1023u << 20) | (512u << 10) | 4u, RGB(255, 128, 1)},
        MaskCase{"missing_blue", 40, 16, 3, {0xF800, 0x07E0, 0}, 0xFFFFu, RGB(255, 255, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Run-length bitmaps: each case is a stream and the indices it must leave
// (rows top to bottom, '.' for a pixel the stream skipped, which stays black).
struct RleCase {
  const char* name;
  int bits, width, height;
  std::vector<std::uint8_t> stream;
  std::vector<std::string> rows;
};

class RunLength : public ::testing::TestWithParam<RleCase> {};

TEST_P(RunLength, DecodesRunsEscapesAndDeltas) {
  const RleCase& c = GetParam();
  BmpSpec s;
  s.width = c.width;
  s.height = c.height;
  s.bits = c.bits;
  // The format's code 1 is run-length coding with 8 bits, 2 the one with 4 bits.
  s.compression = c.bits == 8 ? 1 : 2;
  s.palette = kPalette16;
  s.colorsUsed = 16;
  s.pixels.assign(c.stream.begin(), c.stream.end());
  const TBitmap b = ReadBmp(BuildBmp(s));
  ASSERT_EQ(b.Width(), c.width);
  ASSERT_EQ(b.Height(), c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const char ch = c.rows[y][x];
      // Digits stand for 0 to 9 and letters go on from there, so 'a' is 10 and 'f' is 15.
      const TColor expected = ch == '.' ? 0 : kPalette16[ch <= '9' ? ch - '0' : ch - 'a' + 10];
      EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
}

// Streams start at the bottom row, so their first line is the last string. In rle8_delta_skips, 1
// 1 draws one pixel at the lower left, 0 2 2 1 moves two right and one up to x = 3, and 1 4 draws
// there. An absolute run of three bytes is padded to an even length, hence the extra 0 after 7 8
// 9. The last case holds index 200, which is outside the palette but falls past the width and is
// dropped unread.
INSTANTIATE_TEST_SUITE_P(
    Streams, RunLength,
    ::testing::Values(
        RleCase{"rle8_runs_and_lines", 8, 4, 2, {4, 1, 0, 0, 2, 3, 2, 5, 0, 1}, {"3355", "1111"}},
        RleCase{"rle8_absolute_padded", 8, 4, 2, {0, 3, 7, 8, 9, 0, 1, 2, 0, 0, 4, 6, 0, 1}, {"6666", "7892"}},
        RleCase{"rle8_delta_skips", 8, 4, 3, {1, 1, 0, 2, 2, 1, 1, 4, 0, 1}, {"....", "...4", "1..."}},
        RleCase{"rle8_no_end_marker", 8, 2, 2, {2, 1, 0, 0, 2, 2, 0, 0}, {"22", "11"}},
        RleCase{"rle4_alternating", 4, 5, 1, {5, 0x1A, 0, 1}, {"1a1a1"}},
        RleCase{"rle4_absolute", 4, 5, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 2, 0xFF, 0, 1}, {"ff...", "12345"}},
        // Streams that reach past the picture or end early: what lies past the
        // width or height is dropped, what the stream never reached stays black.
        // Rows of an odd width padded to an even one, as ImageMagick writes them:
        RleCase{"rle8_runs_past_the_width", 8, 3, 2, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, {"223", "111"}},
        RleCase{"rle8_absolute_past_the_width", 8, 3, 2, {0, 4, 5, 6, 7, 8, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1},
                {"123", "567"}},
        RleCase{"rle4_run_past_the_width", 4, 3, 1, {4, 0x12, 0, 1}, {"121"}},
        RleCase{"rle4_absolute_past_the_width", 4, 3, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {"123"}},
        RleCase{"rle8_delta_past_the_width", 8, 4, 2, {0, 2, 9, 0, 2, 5, 0, 0, 1, 6, 0, 1}, {"6...", "...."}},
        RleCase{"rle8_ends_after_one_run", 8, 2, 2, {2, 1}, {"..", "11"}},
        RleCase{"rle8_ends_inside_an_absolute_run", 8, 4, 1, {0, 4, 5, 6}, {"56.."}},
        RleCase{"rle4_ends_inside_an_absolute_run", 4, 4, 1, {0, 4, 0x56}, {"56.."}},
        RleCase{"rle8_ends_inside_a_delta", 8, 2, 2, {2, 1, 0, 2, 1}, {"..", "11"}},
        RleCase{"rle8_delta_past_the_height", 8, 2, 2, {2, 1, 0, 2, 0, 5, 2, 3, 0, 1}, {"..", "11"}},
        RleCase{"rle8_lines_past_the_height", 8, 2, 1, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1}, {"11"}},
        RleCase{"rle8_index_past_the_palette_past_the_width", 8, 1, 1, {1, 4, 1, 200, 0, 1}, {"4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files the reader must refuse, each with the reason in its name.
struct BadCase {
  const char* name;
  std::string bytes;
};

// The starting point for the damaged files. It has to decode as it stands, or the cases built on
// it would be refused for the wrong reason; the truncation test asserts that for the same 8-bit
// picture.
BmpSpec Valid8() {
  BmpSpec s;
  s.width = W;
  s.height = H;
  s.bits = 8;
  s.palette = kPalette16;
  s.colorsUsed = 16;
  s.pixels = PackRows(FileRows(false, [](int x, int y) { return IndexAt(x, y, 16); }), 8);
  return s;
}

std::vector<BadCase> BadFiles() {
  std::vector<BadCase> v;
  // Each case changes its own copy, so one damage never carries over into the next.
  auto with = [&](const char* name, auto change) {
    BmpSpec s = Valid8();
    change(s);
    v.push_back({name, BuildBmp(s)});
  };
  v.push_back({"zero_bytes", ""});
  // The explicit length keeps the zero bytes, at which a string made from the bare literal would
  // end.
  v.push_back({"not_a_bitmap", std::string("GIF89a\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20)});
  with("os2_v2_header", [](BmpSpec& s) { s.headerSize = 64; });
  with("zero_width", [](BmpSpec& s) { s.width = 0; });
  with("zero_height", [](BmpSpec& s) { s.height = 0; });
  with("negative_width", [](BmpSpec& s) { s.width = -7; });
  // INT_MIN has no positive counterpart in an int, so the usual negation of a top-down height does
  // not work for it.
  with("most_negative_height", [](BmpSpec& s) { s.height = INT_MIN; });
  // That is 10,000,000,000 pixels, more than 32 bits can count, claimed by a file with five short
  // rows.
  with("claims_100000_square", [](BmpSpec& s) { s.width = s.height = 100000; });
  with("claims_100000_square_24bit", [](BmpSpec& s) { s.width = s.height = 100000; s.bits = 24; s.palette.clear(); });
  with("two_bits_per_pixel", [](BmpSpec& s) { s.bits = 2; });
  with("jpeg_inside", [](BmpSpec& s) { s.compression = 4; });
  with("png_inside", [](BmpSpec& s) { s.compression = 5; });
  with("rle8_with_24_bits", [](BmpSpec& s) { s.compression = 1; s.bits = 24; });
  with("top_down_rle", [](BmpSpec& s) { s.compression = 1; s.height = -H; });
  with("bit_fields_with_8_bits", [](BmpSpec& s) { s.compression = 3; });
  with("index_outside_palette", [](BmpSpec& s) { s.colorsUsed = 2; s.palette.resize(2); });
  // At 8 bits a count of 0 stands for 256 entries, but only 16 follow. The pixels are removed so
  // that their bytes cannot pass for the rest of the table.
  with("palette_past_the_end", [](BmpSpec& s) { s.colorsUsed = 0; s.palette.resize(16); s.pixels.clear(); });
  // A row is 7 bytes and 1 of padding. Nine bytes therefore take the whole last row, not just the
  // padding that may be absent.
  with("pixels_past_the_end", [](BmpSpec& s) { s.pixels.resize(s.pixels.size() - 9); });
  with("offset_beyond_the_file", [](BmpSpec& s) { s.offset = 100000; });
  // The info header starts at byte 14, so byte 20 is still inside it.
  with("offset_inside_the_header", [](BmpSpec& s) { s.offset = 20; });
  with("mask_with_a_gap", [](BmpSpec& s) {
    s.bits = 16; s.compression = 3; s.palette.clear(); s.colorsUsed = 0;
    // 0xF00F has two separate groups of bits. The masks do not overlap, so the gap is the only
    // damage.
    s.masks[0] = 0xF00F; s.masks[1] = 0x00F0; s.masks[2] = 0x0F00;
    s.pixels.assign(16 * H, '\0');
  });
  with("mask_wider_than_pixel", [](BmpSpec& s) {
    s.bits = 16; s.compression = 3; s.palette.clear(); s.colorsUsed = 0;
    // The red mask lies wholly above the 16 bits of a pixel.
    s.masks[0] = 0xFF0000; s.masks[1] = 0xFF00; s.masks[2] = 0xFF;
    s.pixels.assign(16 * H, '\0');
  });
  auto rle = [&](const char* name, std::vector<std::uint8_t> stream) {
    with(name, [&](BmpSpec& s) { s.compression = 1; s.pixels.assign(stream.begin(), stream.end()); });
  };
  rle("rle_no_whole_code", {7});
  // Here the bad index falls inside the picture, unlike in the last run-length case above, and the
  // file is refused.
  rle("rle_index_outside_palette", {2, 200, 0, 1});
  return v;
}

TEST(BmpReader, RefusesDamagedAndUnsupportedFiles) {
  for (const BadCase& c : BadFiles())
    EXPECT_THROW(ReadBmp(c.bytes), PictureError) << c.name;
}

TEST(BmpReader, RefusesEveryTruncationOfAValidFile) {
  for (int bits : {1, 4, 8, 24}) {
    BmpSpec s = Valid8();
    s.bits = bits;
    const int colours = bits == 24 ? 0 : 1 << std::min(bits, 4);
    s.palette.resize(colours);
    s.colorsUsed = colours;
    s.pixels = PackRows(FileRows(false, [&](int x, int y) { return bits == 24 ? 0x102030u : IndexAt(x, y, colours); }), bits);
    const std::string file = BuildBmp(s);
    // Without this, a spec that never decodes would pass every check below.
    ASSERT_NO_THROW(ReadBmp(file)) << bits;
    // The last row may lack its padding; any shorter file is refused.
    const std::size_t rowBytes = (static_cast<std::size_t>(W) * bits + 7) / 8;
    // The padding is 3 bytes at 1 bit, 0 at 4 bits, 1 at 8 bits and 3 at 24 bits. The loop stops
    // just before the length that lacks only this padding.
    const std::size_t padding = ((rowBytes + 3) & ~std::size_t{3}) - rowBytes;
    for (std::size_t n = 0; n + padding < file.size(); ++n)
      EXPECT_THROW(ReadBmp(file.substr(0, n)), PictureError) << bits << " bits, " << n << " bytes";
  }
}

TEST(BmpReader, ReadsBackWhatTheWriterWrote) {
  TBitmap b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.SetPixel(x, y, Direct(x, y));
  // The 54 bytes before the pixels are the 14-byte file header and the 40-byte info header.
  const std::string file = WriteBmp(b);
  EXPECT_EQ(file.size(), 54u + 24u * H);  // 7 pixels take 21 bytes, padded to 24
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_TRUE(ReadBmp(file).SamePixels(b));
}

}  // namespace
