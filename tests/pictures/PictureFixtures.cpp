/*
 * Makes picture files in memory for tests and hands them back as byte strings, so that tests need
 * few files on disk. JPEG, GIF, PNG, WebP and HEIF go through their libraries, with output
 * collected in a string or copied from a library buffer, while BMP and the bare HEIF boxes are put
 * together byte by byte. AVIF and JPEG XL come from command line tools run in a temporary folder,
 * and these are fed with PNGs made by the encoder here. Colour profiles travel as raw bytes: they
 * are read or built first, then given to an encoder or spliced into a finished JPEG or PNG.
 */
#include "pictures/PictureFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <lcms2.h>
#include <zlib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace imagesaver::fixtures {

// The middle is rounded down, so an odd size gives the extra column to the right half and the
// extra row to the bottom one: 5x3 splits at x 2 and y 1, leaving 2x1 for the top left and 3x2 for
// the bottom right.
TBitmap Quadrants(int w, int h, TColor tl, TColor tr, TColor bl, TColor br) {
  TBitmap b(w, h);
  b.Fill(Rect(0, 0, w / 2, h / 2), tl);
  b.Fill(Rect(w / 2, 0, w, h / 2), tr);
  b.Fill(Rect(0, h / 2, w / 2, h), bl);
  b.Fill(Rect(w / 2, h / 2, w, h), br);
  return b;
}

// Gradients with a little noise: blue rises from left to right, red from top to bottom, and green
// follows a sine wave. The same size and seed give the same noise again, because the generator's
// sequence is fixed by the C++ standard and is reduced with a plain remainder instead of a library
// distribution.
TBitmap PhotoLike(int w, int h, int seed) {
  TBitmap b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      // One draw from -4 to 4 is shared by the three channels, so the noise changes brightness
      // rather than hue.
      const int noise = static_cast<int>(rng() % 9) - 4;
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(int(60 + 120 * fx) + noise, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(
          std::clamp(int(128 + 90 * std::sin(fx * 9 + fy * 5)) + noise, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(int(40 + 180 * fy) + noise, 0, 255));
    }
  }
  return b;
}

// The block is a marker prefix followed by a small TIFF structure in either byte order.
// Orientation 0 and an empty date leave their entries out altogether. Offsets inside count from
// the byte order mark, not from the prefix.
std::string ExifBlock(int orientation, bool bigEndian, const std::string& dateTaken) {
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop.
  std::string s("Exif\0\0", 6);
  auto put16 = [&](unsigned v) {
    if (bigEndian) { s.push_back(char(v >> 8)); s.push_back(char(v & 0xFF)); }
    else { s.push_back(char(v & 0xFF)); s.push_back(char(v >> 8)); }
  };
  // Built on put16, with the halves swapped as well as the bytes, so that both orders come out
  // right: 0x01020304 is written 01 02 03 04 or 04 03 02 01.
  auto put32 = [&](std::uint32_t v) {
    if (bigEndian) { put16(v >> 16); put16(v & 0xFFFF); }
    else { put16(v & 0xFFFF); put16(v >> 16); }
  };
  const bool dated = !dateTaken.empty();
  // This must agree with the entries written below, since a reader trusts the count to find the
  // end of the directory.
  const unsigned entries = (orientation ? 2 : 1) + (dated ? 1 : 0);
  s += bigEndian ? "MM" : "II";
  put16(42);
  // The first directory starts right after the eight bytes of byte order mark, 42 and this offset.
  put32(8);
  put16(entries);  // a resolution unit first, then the orientation, then the sub-directory
  // An entry takes 12 bytes: tag, type, count and a four byte value field. A 16 bit value fills
  // the first half of that field in both byte orders, so a zero half follows it.
  put16(0x0128); put16(3); put32(1); put16(2); put16(0);
  if (orientation) { put16(0x0112); put16(3); put32(1); put16(static_cast<unsigned>(orientation)); put16(0); }
  // The sub-directory begins after the header, the entry count, the entries and the offset of a
  // next directory. With an orientation and a date that is 8 + 2 + 36 + 4 = 50.
  const std::uint32_t sub = 8 + 2 + 12 * entries + 4;
  if (dated) { put16(0x8769); put16(4); put32(1); put32(sub); }
  put32(0);
  if (dated) {
    // The original date, its text right after the sub-directory.
    const std::string text = dateTaken + std::string(1, '\0');
    put16(1);
    // Text longer than four bytes is stored by offset, here behind the sub-directory's count, its
    // one entry and its closing offset. With the sub-directory at 50 the text lies at 68. The
    // count includes the final zero, so 19 characters are counted as 20.
    put16(0x9003); put16(2); put32(static_cast<std::uint32_t>(text.size())); put32(sub + 2 + 12 + 4);
    put32(0);
    s += text;
  }
  return s;
}

namespace {

// Owns the libjpeg state and the buffer that libjpeg allocates. The library keeps pointers to the
// members, so the object has to stay where it was built.
struct Compressor {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  Compressor() {
    // The error handler has to be in place before the compressor is created, because creation
    // already reports through it. This standard handler prints a message and ends the process
    // instead of throwing.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
  }
  ~Compressor() {
    jpeg_destroy_compress(&c);
    // The memory destination leaves its buffer to the caller, so destroying the compressor does
    // not release it.
    std::free(out);
  }
  // Valid after jpeg_finish_compress, which flushes the last bytes and stores the final pointer
  // and size.
  std::string Result() const { return std::string(reinterpret_cast<char*>(out), size); }
};

}  // namespace

std::string EncodeJpeg(const TBitmap& picture, const JpegOptions& o) {
  Compressor z;
  z.c.image_width = static_cast<JDIMENSION>(picture.Width());
  z.c.image_height = static_cast<JDIMENSION>(picture.Height());
  z.c.input_components = o.grayscale ? 1 : 3;
  // The BGR input order is an extension of libjpeg-turbo; it lets the bitmap's rows be passed
  // without swapping channels.
  z.c.in_color_space = o.grayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // The defaults depend on the input colour space, so that is set first. Quality and progression
  // follow, because the defaults would overwrite them.
  jpeg_set_defaults(&z.c);
  jpeg_set_quality(&z.c, o.quality, TRUE);
  if (o.progressive) jpeg_simple_progression(&z.c);
  jpeg_start_compress(&z.c, TRUE);
  // A marker can be written after the start of compression and before the first scanline, and at
  // no other time.
  if (o.orientation || !o.dateTaken.empty()) {
    const std::string exif = ExifBlock(o.orientation, o.bigEndianExif, o.dateTaken);
    jpeg_write_marker(&z.c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(picture.Width()));
  while (z.c.next_scanline < z.c.image_height) {
    const std::uint8_t* row = picture.Row(static_cast<int>(z.c.next_scanline));
    // libjpeg asks for a writable row but just reads it, so the constness can be cast away.
    JSAMPROW p = const_cast<JSAMPROW>(row);
    if (o.grayscale) {
      // Gray is the plain mean of the three channels, not a weighted luminance: 30, 60 and 90 give
      // 60.
      for (int x = 0; x < picture.Width(); ++x)
        gray[x] = static_cast<std::uint8_t>((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
      p = gray.data();
    }
    jpeg_write_scanlines(&z.c, &p, 1);
  }
  jpeg_finish_compress(&z.c);
  return z.Result();
}

// Holds a single row of samples at a time, so large dimensions cost little memory here. The
// pattern is flat squares of 64 pixels, which compress well.
std::string EncodeLargeGrayJpeg(int w, int h) {
  Compressor z;
  z.c.image_width = static_cast<JDIMENSION>(w);
  z.c.image_height = static_cast<JDIMENSION>(h);
  z.c.input_components = 1;
  z.c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&z.c);
  jpeg_set_quality(&z.c, 50, TRUE);
  jpeg_start_compress(&z.c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  while (z.c.next_scanline < z.c.image_height) {
    const int y = static_cast<int>(z.c.next_scanline);
    // Neighbouring squares differ by 16, and the cast wraps at 256: in the top row the square at x
    // 960 has 240 and the one at x 1024 is back to 0.
    for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint8_t>((x / 64 + y / 64) * 16);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&z.c, &p, 1);
  }
  jpeg_finish_compress(&z.c);
  return z.Result();
}

// One row is filled with the given four bytes and written for the whole height. For CMYK input
// libjpeg's defaults store the samples without conversion or inversion, so the caller decides
// which end of the scale means full ink.
std::string EncodeCmykJpeg(int w, int h, const std::uint8_t cmyk[4]) {
  Compressor z;
  z.c.image_width = static_cast<JDIMENSION>(w);
  z.c.image_height = static_cast<JDIMENSION>(h);
  z.c.input_components = 4;
  z.c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&z.c);
  jpeg_set_quality(&z.c, 95, TRUE);
  jpeg_start_compress(&z.c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
  for (int x = 0; x < w; ++x) std::memcpy(&row[4 * x], cmyk, 4);
  while (z.c.next_scanline < z.c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&z.c, &p, 1);
  }
  jpeg_finish_compress(&z.c);
  return z.Result();
}

namespace {

// giflib's output callback. It must return the number of bytes taken, as a smaller number counts
// as a write error.
int WriteToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

// An empty list gives null, which giflib reads as no palette. The map is a copy that the caller
// has to free, and giflib refuses lengths that are not a power of two.
ColorMapObject* MakeMap(const std::vector<TColor>& colours) {
  if (colours.empty()) return nullptr;
  std::vector<GifColorType> c(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i)
    c[i] = {RedOf(colours[i]), GreenOf(colours[i]), BlueOf(colours[i])};
  ColorMapObject* m = GifMakeMapObject(static_cast<int>(c.size()), c.data());
  if (!m) throw std::runtime_error("palette length must be a power of two");
  return m;
}

}  // namespace

// The palettes made here remain this function's own: giflib copies them when it writes the screen
// and image descriptors, so they are freed separately.
std::string EncodeGif(const GifSpec& layout) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  // The version has to be chosen before the screen descriptor, because the signature is written
  // along with it.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(layout.palette);
  EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0, global);
  for (const GifFrame& f : layout.frames) {
    // The control block applies to the image after it, so it comes before the descriptor. It holds
    // a transparency flag, the delay in hundredths of a second, low byte first, and the
    // transparent index: a delay of 300 becomes 44, 1. A frame with neither setting gets no block.
    if (f.transparent >= 0 || f.delay > 0) {
      const GifByteType gce[4] = {static_cast<GifByteType>(f.transparent >= 0 ? 1 : 0),
                                  static_cast<GifByteType>(f.delay & 0xFF), static_cast<GifByteType>(f.delay >> 8),
                                  static_cast<GifByteType>(f.transparent >= 0 ? f.transparent : 0)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    ColorMapObject* local = MakeMap(f.localPalette);
    // giflib forgets the previous frame's copy of its local palette when the
    // next frame has none.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      // The pointer is cleared too, because giflib would free the map again if it still found it
      // there.
      gif->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
    auto putRow = [&](int y) {
      // The row is copied because giflib takes a writable line and masks its pixels in place.
      std::memcpy(line.data(), &f.indices[static_cast<std::size_t>(y) * f.width], f.width);
      EGifPutLine(gif, line.data(), f.width);
    };
    if (f.interlaced) {
      // giflib writes lines in the order they arrive, so the interlacing is done here. For a
      // height of 10 the four passes send rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < f.height; y += step[p]) putRow(y);
    } else {
      for (int y = 0; y < f.height; ++y) putRow(y);
    }
    if (local) GifFreeMapObject(local);
  }
  // Closing writes the trailer, so the string is complete only after this call.
  EGifCloseFile(gif, &error);
  if (global) GifFreeMapObject(global);
  return out;
}

namespace {
void Put16(std::string& s, std::uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

// Writes the fields as the caller gives them, without checking that they agree, so headers that
// contradict the pixels can be built too. The information header and colour table are made first,
// because the file header needs their sizes.
std::string BuildBmp(const BmpSpec& b) {
  std::string h;
  // The 12 byte header has 16 bit dimensions and no compression field, and its colour table uses
  // three bytes an entry instead of four.
  if (b.headerSize == 12) {
    Put32(h, 12);
    Put16(h, static_cast<std::uint32_t>(b.width));
    Put16(h, static_cast<std::uint32_t>(b.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(b.bits));
  } else {
    Put32(h, static_cast<std::uint32_t>(b.headerSize));
    Put32(h, static_cast<std::uint32_t>(b.width));
    // A negative height passes through the cast as two's complement, which is how BMP marks rows
    // stored from the top down: -2 is written as FE FF FF FF.
    Put32(h, static_cast<std::uint32_t>(b.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(b.bits));
    Put32(h, b.compression);
    Put32(h, static_cast<std::uint32_t>(b.pixels.size()));
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, b.colorsUsed);
    Put32(h, 0);
    // Longer headers carry the masks inside themselves and are then filled with zeros up to the
    // declared size.
    if (b.headerSize > 40) {
      for (std::uint32_t m : b.masks) Put32(h, m);
      while (static_cast<int>(h.size()) < b.headerSize) h.push_back('\0');
    }
  }
  std::string table;
  // A 40 byte header has no room for masks, so with compression 3 they stand between the header
  // and the palette and count towards the pixel offset.
  if (b.headerSize == 40 && b.compression == 3)
    for (std::uint32_t m : b.masks) Put32(table, m);
  for (TColor c : b.palette) {
    table.push_back(char(BlueOf(c)));
    table.push_back(char(GreenOf(c)));
    table.push_back(char(RedOf(c)));
    if (b.headerSize != 12) table.push_back('\0');
  }
  // Where the pixels really begin, counting the 14 byte file header: a 40 byte header and two
  // colours give 14 + 40 + 8 = 62.
  const std::uint32_t natural = static_cast<std::uint32_t>(14 + h.size() + table.size());
  // A given offset changes only this field. The pixels still follow the tables directly, and the
  // file size is still worked out from the natural position.
  const std::uint32_t offset = b.offset >= 0 ? static_cast<std::uint32_t>(b.offset) : natural;
  std::string s = "BM";
  Put32(s, static_cast<std::uint32_t>(natural + b.pixels.size()));
  Put32(s, 0);
  Put32(s, offset);
  s += h;
  s += table;
  s += b.pixels;
  return s;
}

// Packs rows in the order given, padding each to a multiple of four bytes as BMP requires. Below 8
// bits the first pixel takes the highest bits: 1, 2, 3 at 4 bits become 12 30 00 00. Values must
// fit in the given bits, or they run into their neighbours.
std::string PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bits) {
  std::string out;
  for (const auto& row : rows) {
    std::string r;
    if (bits < 8) {
      std::uint32_t acc = 0;
      int filled = 0;
      for (std::uint32_t v : row) {
        acc = (acc << bits) | v;
        filled += bits;
        // Works because 1, 2 and 4 divide 8, so the count of filled bits lands exactly on 8.
        if (filled == 8) { r.push_back(char(acc)); acc = 0; filled = 0; }
      }
      // A last partial byte is moved up to the high bits: 1, 0, 1 at one bit becomes A0.
      if (filled) r.push_back(char(acc << (8 - filled)));
    } else {
      for (std::uint32_t v : row)
        for (int i = 0; i < bits / 8; ++i) r.push_back(char((v >> (8 * i)) & 0xFF));
    }
    while (r.size() % 4) r.push_back('\0');
    out += r;
  }
  return out;
}

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

}  // namespace

// The picture is turned into a full set of sample rows before writing, since interlacing makes
// libpng go over the rows several times. The alpha option means one value per pixel for types 4
// and 6, but one per palette entry for type 3.
std::string EncodePng(const TBitmap& picture, const PngOptions& o) {
  const int w = picture.Width(), h = picture.Height();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // libpng reports errors by jumping back to this point, where the failure is turned into an
  // exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("EncodePng failed");
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_IHDR(png, info, w, h, o.bitDepth, o.colorType,
               o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<TColor> palette;
  if (o.colorType == PNG_COLOR_TYPE_PALETTE) {
    // Colours enter the palette in order of first appearance, scanning row by row. That order also
    // decides which entry a transparency value belongs to.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::find(palette.begin(), palette.end(), picture.Pixel(x, y)) == palette.end())
          palette.push_back(picture.Pixel(x, y));
    std::vector<png_color> entries;
    for (TColor c : palette) entries.push_back({RedOf(c), GreenOf(c), BlueOf(c)});
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    if (!o.alpha.empty()) png_set_tRNS(png, info, o.alpha.data(), static_cast<int>(o.alpha.size()), nullptr);
  }
  png_write_info(png, info);
  // The rows below hold one sample per byte, and libpng packs them to the real depth. Such
  // transformations are set after the header information is written.
  if (o.bitDepth < 8) png_set_packing(png);
  if (o.bitDepth == 16) png_set_swap(png);  // rows below hold little-endian samples
  // Types 0 and 3 have one sample, gray or index; 4 adds alpha to gray, 2 is RGB and 6 is RGB with
  // alpha.
  const int channels = o.colorType == 0 || o.colorType == 3 ? 1 : o.colorType == 4 ? 2 : o.colorType == 2 ? 3 : 4;
  const int bytes = o.bitDepth == 16 ? 2 : 1;
  std::vector<std::vector<std::uint8_t>> rows(h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * channels * bytes));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor c = picture.Pixel(x, y);
      std::vector<unsigned> samples;
      if (o.colorType == 3) {
        samples.push_back(static_cast<unsigned>(std::find(palette.begin(), palette.end(), c) - palette.begin()));
      } else {
        const unsigned shift = o.bitDepth < 8 ? 8 - o.bitDepth : 0;
        // Multiplying by 257 repeats the byte, so 255 becomes 65535 and 128 becomes 0x8080.
        // Smaller depths keep the top bits: 200 at 4 bits becomes 12.
        auto sample = [&](unsigned v) { return o.bitDepth == 16 ? v * 257 : v >> shift; };
        // Gray types take the green channel alone, so a coloured picture loses its red and blue
        // here.
        if (o.colorType == 0 || o.colorType == 4) samples.push_back(sample(GreenOf(c)));
        else for (unsigned v : {RedOf(c), GreenOf(c), BlueOf(c)}) samples.push_back(sample(v));
        if (o.colorType == 4 || o.colorType == 6)
          samples.push_back(sample(o.alpha.empty() ? 255 : o.alpha[static_cast<std::size_t>(y) * w + x]));
      }
      for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint8_t* at = rows[y].data() + (static_cast<std::size_t>(x) * channels + i) * bytes;
        at[0] = static_cast<std::uint8_t>(samples[i] & 0xFF);
        if (bytes == 2) at[1] = static_cast<std::uint8_t>(samples[i] >> 8);
      }
    }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// The picture as blue-green-red-alpha rows without padding.
std::vector<std::uint8_t> Bgra(const TBitmap& picture, const std::vector<std::uint8_t>& alpha) {
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      std::memcpy(&out[i * 4], picture.Row(y) + 3 * x, 3);
      out[i * 4 + 3] = alpha.empty() ? 255 : alpha[i];
    }
  return out;
}

}  // namespace

// Later frames switch to an animation with 100 ms a frame. They must have the size of the first
// picture, whose width and height are used throughout, and they are opaque, as the alpha option
// covers just the first.
std::string EncodeWebp(const TBitmap& picture, const WebpOptions& o) {
  const int w = picture.Width(), h = picture.Height();
  if (!o.laterFrames.empty()) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = o.lossless;
    config.quality = static_cast<float>(o.quality);
    int timestamp = 0;
    std::vector<const TBitmap*> frames{&picture};
    for (const TBitmap& f : o.laterFrames) frames.push_back(&f);
    for (const TBitmap* f : frames) {
      WebPPicture pic;
      WebPPictureInit(&pic);
      // Chosen before the import so that the pixels stay ARGB instead of being converted to YUV,
      // which would spoil a lossless picture.
      pic.use_argb = 1;
      pic.width = w;
      pic.height = h;
      const std::vector<std::uint8_t> bgra = Bgra(*f, f == &picture ? o.alpha : std::vector<std::uint8_t>{});
      WebPPictureImportBGRA(&pic, bgra.data(), w * 4);
      WebPAnimEncoderAdd(encoder, &pic, timestamp, &config);
      WebPPictureFree(&pic);
      timestamp += 100;
    }
    // The empty frame marks the end and so gives the last frame its duration: two frames start at
    // 0 and 100 and end at 200.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) throw std::runtime_error("EncodeWebp: animation");
    std::string s(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return s;
  }
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  if (o.alpha.empty()) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    // Rows are copied one by one to drop padding, because the encoder is told a stride of exactly
    // three bytes a pixel.
    for (int y = 0; y < h; ++y) std::memcpy(&bgr[static_cast<std::size_t>(y) * w * 3], picture.Row(y), static_cast<std::size_t>(w) * 3);
    size = o.lossless ? WebPEncodeLosslessBGR(bgr.data(), w, h, w * 3, &out)
                      : WebPEncodeBGR(bgr.data(), w, h, w * 3, static_cast<float>(o.quality), &out);
  } else {
    const std::vector<std::uint8_t> bgra = Bgra(picture, o.alpha);
    size = o.lossless ? WebPEncodeLosslessBGRA(bgra.data(), w, h, w * 4, &out)
                      : WebPEncodeBGRA(bgra.data(), w, h, w * 4, static_cast<float>(o.quality), &out);
  }
  // The simple encoding functions report failure as a size of 0. On success the library allocated
  // the output, hence WebPFree below.
  if (size == 0) throw std::runtime_error("EncodeWebp failed");
  std::string s(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return s;
}

namespace {

// The libheif counterpart of the giflib callback above; the parameter types keep the two overloads
// apart.
heif_error WriteToString(heif_context*, const void* data, size_t size, void* userdata) {
  static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void HeifCheck(const heif_error& e) {
  if (e.code != heif_error_Ok) throw std::runtime_error(std::string("EncodeHeif: ") + e.message);
}

}  // namespace

// The library's handles are plain pointers, so errors are thrown inside the try block and the
// handler releases whatever has been made before passing the error on.
std::string EncodeHeif(const TBitmap& picture, const HeifOptions& o) {
  // A static initializer runs once per process, so the library is started at the first call and
  // not again.
  static const bool started = [] { return heif_init(nullptr).code == heif_error_Ok; }();
  (void)started;
  const int w = picture.Width(), h = picture.Height();
  const bool alpha = !o.alpha.empty();
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  std::string out;
  try {
    HeifCheck(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder));
    heif_encoder_set_lossy_quality(encoder, o.quality);
    HeifCheck(heif_image_create(w, h, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image));
    HeifCheck(heif_image_add_plane(image, heif_channel_interleaved, w, h, 8));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor c = picture.Pixel(x, y);
        // Rows are found by the stride that libheif reports, which may be larger than the pixels
        // need.
        std::uint8_t* p = plane + static_cast<std::size_t>(stride) * y + x * (alpha ? 4 : 3);
        p[0] = RedOf(c);
        p[1] = GreenOf(c);
        p[2] = BlueOf(c);
        if (alpha) p[3] = o.alpha[static_cast<std::size_t>(y) * w + x];
      }
    if (!o.iccProfile.empty())
      HeifCheck(heif_image_set_raw_color_profile(image, "prof", o.iccProfile.data(), o.iccProfile.size()));
    // The library writes the nclx box of the options, and by default none
    // for a picture it takes as sRGB.
    heif_color_profile_nclx* nclx = nullptr;
    if (o.nclxPrimaries) {
      nclx = heif_nclx_color_profile_alloc();
      heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(o.nclxPrimaries));
      heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<std::uint16_t>(o.nclxTransfer));
      heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
      nclx->full_range_flag = 1;
      HeifCheck(heif_image_set_nclx_color_profile(image, nclx));
    }
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(o.orientation);
    if (nclx) {
      options->output_nclx_profile = nclx;
      // This workaround would leave out the nclx box just asked for, so it is switched off.
      options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }
    heif_error e = heif_context_encode_image(ctx, image, encoder, options, nullptr);
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    // Checked after the options and the nclx profile are freed, because the handler below does not
    // release them.
    HeifCheck(e);
    heif_writer writer{1, WriteToString};
    HeifCheck(heif_context_write(ctx, &writer, &out));
  } catch (...) {
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    throw;
  }
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  return out;
}

// The lowest bytes of a number, highest first: 300 in two bytes is 01 2C. Bits above the requested
// width are dropped.
std::string Be(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
// The size counts its own four bytes and the four of the type, so a body of 4 bytes gives 12.
std::string Box(const char* type, const std::string& body) { return Be(8 + body.size(), 4) + type + body; }
// A box whose body starts with a version byte and three bytes of flags, here zero.
std::string FullBox(const char* type, int version, const std::string& body) {
  return Box(type, Be(static_cast<std::uint64_t>(version), 1) + Be(0, 3) + body);
}
// Searches the raw bytes for the first occurrence of the type instead of walking the box tree, so
// nested boxes are found as well. The result includes the size and type in front of the body.
std::string BoxAt(const std::string& file, const char* type) {
  const std::size_t at = file.find(type);
  if (at == std::string::npos || at < 4) throw std::invalid_argument(std::string("no box ") + type);
  std::uint32_t size = 0;
  // The cast stops bytes from 0x80 up being sign-extended, which would set the high bits of the
  // size.
  for (std::size_t i = at - 4; i < at; ++i) size = size << 8 | static_cast<unsigned char>(file[i]);
  return file.substr(at - 4, size);
}

// A HEIF file of headers without picture data, whose location table claims far more extents than
// its size suggests. Entries take 6 bytes whatever count they state: 1000 items of 65535 extents
// need 6000 bytes but declare 65,535,000 extents. Both counts are 16 bit fields, so larger
// arguments are cut.
std::string HeifLocationBomb(int items, int extents) {
  const std::string ftyp = Box("ftyp", "heic" + Be(0, 4) + "mif1heic");
  // The 13 zeros are 12 reserved bytes and the end of an empty name.
  const std::string hdlr = FullBox("hdlr", 0, Be(0, 4) + "pict" + std::string(13, '\0'));
  const std::string pitm = FullBox("pitm", 0, Be(1, 2));
  const std::string infe = FullBox("infe", 2, Be(1, 2) + Be(0, 2) + "grid" + std::string(1, '\0'));
  const std::string iinf = FullBox("iinf", 0, Be(1, 2) + infe);
  // Version 0, offset, length and base offset 0 bytes wide: an entry is its
  // item number, data reference and extent count.
  std::string table = Be(0, 2) + Be(static_cast<std::uint64_t>(items), 2);
  table.reserve(table.size() + static_cast<std::size_t>(items) * 6);
  for (int i = 1; i <= items; ++i) table += Be(static_cast<std::uint64_t>(i), 2) + Be(0, 2) + Be(static_cast<std::uint64_t>(extents), 2);
  const std::string iloc = FullBox("iloc", 0, table);
  return ftyp + FullBox("meta", 0, hdlr + pitm + iinf + iloc);
}

// Runs the body in a forked child, so that running out of memory or crashing leaves the test
// process intact. Returns the body's answer, 100 if the limit could not be set, 102 if the body
// threw, or -1 if the child could not be run or was ended by a signal. An exit status keeps 8
// bits, so answers should lie in 0 to 255 and avoid 100 and 102.
int InChildWithMemoryLimit(std::uint64_t bytes, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // The limit counts the whole address space, including what the child inherited. The pages in
    // use are therefore added, and the argument means memory on top of them.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + bytes;
    const rlimit r{limit, limit};
    if (pages == 0 || setrlimit(RLIMIT_AS, &r) != 0) _exit(100);
    int answer;
    try {
      answer = body();
    } catch (...) {
      answer = 102;
    }
    // Leaves without exit handlers or flushing, which would otherwise repeat output that was
    // buffered in the parent before the fork.
    _exit(answer);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// A folder of its own for one run of a tool, removed afterwards.
struct ToolFolder {
  std::filesystem::path path;
  ToolFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "imagesaver-tool-XXXXXX").string();
    // mkdtemp replaces the six X in place and creates the folder, so the path is taken from the
    // changed string.
    if (!mkdtemp(name.data())) throw std::runtime_error("no temporary folder");
    path = name;
  }
  ~ToolFolder() {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw from a
    // destructor.
    std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& data) const {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a tool reads it.
    std::ofstream(path / name, std::ios::binary) << data;
    return (path / name).string();
  }
  // A file that cannot be opened gives an empty string, not an exception.
  std::string Read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The tool's output goes to a log in the folder, which is quoted in the exception when the exit
  // status is not zero.
  void Run(const std::string& command) const {
    const std::string quiet = command + " >'" + (path / "log").string() + "' 2>&1";
    if (std::system(quiet.c_str()) != 0) throw std::runtime_error(command + " failed: " + Read("log"));
  }
};

// The encoders read a PNG's profile and embed it.
std::string PngOf(const TBitmap& picture, const std::vector<std::uint8_t>& alpha,
                  const std::vector<std::uint8_t>& profile = {}) {
  const std::string png = alpha.empty() ? EncodePng(picture) : EncodePng(picture, {.colorType = 6, .alpha = alpha});
  return profile.empty() ? png : WithPngChunks(png, IccpChunk(profile));
}

}  // namespace

// Frames are written as PNGs while the command line is built, so they exist when the tool starts.
// Equal minimum and maximum quantizers pin the quality. The first frame carries the profile, while
// the alpha is shared by the later ones.
std::string EncodeAvif(const TBitmap& picture, const AvifOptions& o) {
  const ToolFolder dir;
  std::string command = "avifenc --jobs 1 --speed 8 --depth " + std::to_string(o.depth);
  if (o.lossless) command += " --lossless";
  else command += std::string(" --yuv ") + o.yuv + " --min " + std::to_string(o.quantizer) + " --max " +
                  std::to_string(o.quantizer) + " --minalpha 0 --maxalpha 0";
  // Zero is a real value for both transforms, so a negative number stands for leaving them out.
  if (o.irot >= 0) command += " --irot " + std::to_string(o.irot);
  if (o.imir >= 0) command += " --imir " + std::to_string(o.imir);
  command += " '" + dir.Write("f0.png", PngOf(picture, o.alpha, o.iccProfile)) + "'";
  for (std::size_t i = 0; i < o.laterFrames.size(); ++i)
    command += " '" + dir.Write("f" + std::to_string(i + 1) + ".png", PngOf(o.laterFrames[i], o.alpha)) + "'";
  dir.Run(command + " '" + (dir.path / "out.avif").string() + "'");
  return dir.Read("out.avif");
}

// Passes a ready-made file to the encoder. The extension includes its dot and becomes part of the
// input's name.
std::string EncodeJxlFrom(const std::string& file, const char* extension, double distance) {
  const ToolFolder dir;
  std::ostringstream d;
  // Streamed instead of using to_string, which would write six decimals and turn a very small
  // distance into 0.
  d << distance;
  dir.Run("cjxl '" + dir.Write(std::string("in") + extension, file) + "' '" + (dir.path / "out.jxl").string() +
          "' --distance " + d.str() + " --effort 3 --num_threads 0");
  return dir.Read("out.jxl");
}

std::string EncodeJxl(const TBitmap& picture, const JxlOptions& o) {
  const ToolFolder dir;
  std::ostringstream d;
  d << o.distance;
  dir.Run("cjxl '" + dir.Write("in.png", PngOf(picture, o.alpha, o.iccProfile)) + "' '" + (dir.path / "out.jxl").string() +
          "' --distance " + d.str() + " --effort " + std::to_string(o.effort) + " --num_threads 0");
  return dir.Read("out.jxl");
}

// Returns the decoded picture as the bytes of a PNG. The two option spellings do the same job:
// djxl has its own, and other tools get the second.
std::string DecodeWithTool(const char* tool, const std::string& file, const char* extension) {
  const ToolFolder dir;
  // At 8 bits a sample, as the saver shows them.
  const std::string depth = std::string(tool) == "djxl" ? " --bits_per_sample=8" : " --depth 8";
  dir.Run(std::string(tool) + depth + " '" + dir.Write(std::string("in") + extension, file) + "' '" +
          (dir.path / "out.png").string() + "'");
  return dir.Read("out.png");
}

// A profile that is not installed gives an empty vector instead of an error, so callers have to
// check for that.
std::vector<std::uint8_t> DebianProfile(const std::string& name) {
  std::ifstream in("/usr/share/color/icc/colord/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An RGB profile with the white point and primaries of sRGB but a pure power curve, so it differs
// from sRGB in tone alone.
std::vector<std::uint8_t> PowerProfile(double gamma) {
  const cmsCIExyY white{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
  // The profile holds its own copies of the curve, so the shared one can go at once.
  cmsFreeToneCurve(curve);
  cmsUInt32Number n = 0;
  // A call without a buffer just reports the size needed; the second call fills it.
  cmsSaveProfileToMem(h, nullptr, &n);
  std::vector<std::uint8_t> bytes(n);
  cmsSaveProfileToMem(h, bytes.data(), &n);
  cmsCloseProfile(h);
  return bytes;
}

// Converts the pixel values so that, read through the given profile, they show about the same
// colours as the sRGB original. Starting from a copy gives the result its size, and the rows are
// then overwritten one by one.
TBitmap InProfile(const TBitmap& srgb, const std::vector<std::uint8_t>& profile) {
  TBitmap out = srgb;
  cmsHPROFILE in = cmsCreate_sRGBProfile();
  cmsHPROFILE to = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  cmsHTRANSFORM t = to ? cmsCreateTransform(in, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0) : nullptr;
  if (!t) throw std::runtime_error("the profile cannot be converted to");
  for (int y = 0; y < out.Height(); ++y) cmsDoTransform(t, srgb.Row(y), out.Row(y), static_cast<cmsUInt32Number>(out.Width()));
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(to);
  return out;
}

// Splits the profile over several APP2 segments of at most the given number of bytes. That number
// must be above 0, the pieces must number no more than 255 to fit their byte, and a piece can hold
// at most 65519 bytes because of the 16 bit segment length.
std::string WithJpegProfile(const std::string& jpeg, const std::vector<std::uint8_t>& profile, std::size_t each,
                            bool reversed) {
  // Rounds up: 100 bytes in pieces of 40 make 3 segments, of 40, 40 and 20 bytes.
  const std::size_t count = (profile.size() + each - 1) / each;
  std::vector<std::string> segments;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = std::min(each, profile.size() - i * each);
    std::string body("ICC_PROFILE\0", 12);
    body += static_cast<char>(i + 1);
    body += static_cast<char>(count);
    body.append(reinterpret_cast<const char*>(profile.data()) + i * each, n);
    // The length field counts its own two bytes but not the marker in front.
    segments.push_back("\xFF\xE2" + Be(body.size() + 2, 2) + body);
  }
  // Just the order in the file is turned round. The segments keep their numbers, so a reader has
  // to sort by them.
  if (reversed) std::reverse(segments.begin(), segments.end());
  // The first two bytes are the start marker, which has to stay in front of the inserted segments.
  std::string out = jpeg.substr(0, 2);
  for (const std::string& s : segments) out += s;
  return out + jpeg.substr(2);
}

// The checksum covers the type and the body but not the length, and the length counts the body
// alone.
std::string PngChunk(const char* type, const std::string& body) {
  const std::string typed = std::string(type, 4) + body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return Be(body.size(), 4) + typed + Be(crc, 4);
}

std::string WithPngChunks(const std::string& png, const std::string& chunks) {
  // The header chunk is 4 bytes of length, 4 of type, 13 of content and 4 of checksum. Inserting
  // at byte 33 puts new chunks before the palette and the image data, where a colour profile has
  // to stand.
  constexpr std::size_t kAfterHeader = 8 + 25;  // the signature, then the header chunk
  return png.substr(0, kAfterHeader) + chunks + png.substr(kAfterHeader);
}

std::string IccpChunk(const std::vector<std::uint8_t>& profile) {
  // The buffer starts at zlib's worst case; compress then sets the real length, and the string is
  // cut to it.
  uLongf n = compressBound(static_cast<uLong>(profile.size()));
  std::string packed(n, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &n, profile.data(), static_cast<uLong>(profile.size()));
  packed.resize(n);
  // The body is a profile name, the zero that ends it, and a zero for the zlib method, followed by
  // the packed profile.
  return PngChunk("iCCP", std::string("wide\0\0", 6) + packed);
}

}  // namespace imagesaver::fixtures
