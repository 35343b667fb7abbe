#include "pictures/PictureFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace imagesaver::fixtures {

TBitmap Quadrants(int w, int h, TColor tl, TColor tr, TColor bl, TColor br) {
  TBitmap b(w, h);
  b.Fill(Rect(0, 0, w / 2, h / 2), tl);
  b.Fill(Rect(w / 2, 0, w, h / 2), tr);
  b.Fill(Rect(0, h / 2, w / 2, h), bl);
  b.Fill(Rect(w / 2, h / 2, w, h), br);
  return b;
}

TBitmap PhotoLike(int w, int h, int seed) {
  TBitmap b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      const int noise = static_cast<int>(rng() % 9) - 4;
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(int(60 + 120 * fx) + noise, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(
          std::clamp(int(128 + 90 * std::sin(fx * 9 + fy * 5)) + noise, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(int(40 + 180 * fy) + noise, 0, 255));
    }
  }
  return b;
}

namespace {

std::string ExifBlock(int orientation, bool bigEndian) {
  std::string s("Exif\0\0", 6);
  auto put16 = [&](unsigned v) {
    if (bigEndian) { s.push_back(char(v >> 8)); s.push_back(char(v & 0xFF)); }
    else { s.push_back(char(v & 0xFF)); s.push_back(char(v >> 8)); }
  };
  auto put32 = [&](std::uint32_t v) {
    if (bigEndian) { put16(v >> 16); put16(v & 0xFFFF); }
    else { put16(v & 0xFFFF); put16(v >> 16); }
  };
  s += bigEndian ? "MM" : "II";
  put16(42);
  put32(8);
  put16(2);  // two entries: a resolution unit first, then the orientation
  put16(0x0128); put16(3); put32(1); put16(2); put16(0);
  put16(0x0112); put16(3); put32(1); put16(static_cast<unsigned>(orientation)); put16(0);
  put32(0);
  return s;
}

struct Compressor {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  Compressor() {
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
  }
  ~Compressor() {
    jpeg_destroy_compress(&c);
    std::free(out);
  }
  std::string Result() const { return std::string(reinterpret_cast<char*>(out), size); }
};

}  // namespace

std::string EncodeJpeg(const TBitmap& picture, const JpegOptions& o) {
  Compressor z;
  z.c.image_width = static_cast<JDIMENSION>(picture.Width());
  z.c.image_height = static_cast<JDIMENSION>(picture.Height());
  z.c.input_components = o.grayscale ? 1 : 3;
  z.c.in_color_space = o.grayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&z.c);
  jpeg_set_quality(&z.c, o.quality, TRUE);
  if (o.progressive) jpeg_simple_progression(&z.c);
  jpeg_start_compress(&z.c, TRUE);
  if (o.orientation) {
    const std::string exif = ExifBlock(o.orientation, o.bigEndianExif);
    jpeg_write_marker(&z.c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(picture.Width()));
  while (z.c.next_scanline < z.c.image_height) {
    const std::uint8_t* row = picture.Row(static_cast<int>(z.c.next_scanline));
    JSAMPROW p = const_cast<JSAMPROW>(row);
    if (o.grayscale) {
      for (int x = 0; x < picture.Width(); ++x)
        gray[x] = static_cast<std::uint8_t>((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
      p = gray.data();
    }
    jpeg_write_scanlines(&z.c, &p, 1);
  }
  jpeg_finish_compress(&z.c);
  return z.Result();
}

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
    for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint8_t>((x / 64 + y / 64) * 16);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&z.c, &p, 1);
  }
  jpeg_finish_compress(&z.c);
  return z.Result();
}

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

int WriteToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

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

std::string EncodeGif(const GifSpec& layout) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(layout.palette);
  EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0, global);
  for (const GifFrame& f : layout.frames) {
    if (f.transparent >= 0) {
      const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(f.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    ColorMapObject* local = MakeMap(f.localPalette);
    // giflib forgets the previous frame's copy of its local palette when the
    // next frame has none.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
    auto putRow = [&](int y) {
      std::memcpy(line.data(), &f.indices[static_cast<std::size_t>(y) * f.width], f.width);
      EGifPutLine(gif, line.data(), f.width);
    };
    if (f.interlaced) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < f.height; y += step[p]) putRow(y);
    } else {
      for (int y = 0; y < f.height; ++y) putRow(y);
    }
    if (local) GifFreeMapObject(local);
  }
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

std::string BuildBmp(const BmpSpec& b) {
  std::string h;
  if (b.headerSize == 12) {
    Put32(h, 12);
    Put16(h, static_cast<std::uint32_t>(b.width));
    Put16(h, static_cast<std::uint32_t>(b.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(b.bits));
  } else {
    Put32(h, static_cast<std::uint32_t>(b.headerSize));
    Put32(h, static_cast<std::uint32_t>(b.width));
    Put32(h, static_cast<std::uint32_t>(b.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(b.bits));
    Put32(h, b.compression);
    Put32(h, static_cast<std::uint32_t>(b.pixels.size()));
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, b.colorsUsed);
    Put32(h, 0);
    if (b.headerSize > 40) {
      for (std::uint32_t m : b.masks) Put32(h, m);
      while (static_cast<int>(h.size()) < b.headerSize) h.push_back('\0');
    }
  }
  std::string table;
  if (b.headerSize == 40 && b.compression == 3)
    for (std::uint32_t m : b.masks) Put32(table, m);
  for (TColor c : b.palette) {
    table.push_back(char(BlueOf(c)));
    table.push_back(char(GreenOf(c)));
    table.push_back(char(RedOf(c)));
    if (b.headerSize != 12) table.push_back('\0');
  }
  const std::uint32_t natural = static_cast<std::uint32_t>(14 + h.size() + table.size());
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
        if (filled == 8) { r.push_back(char(acc)); acc = 0; filled = 0; }
      }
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

}  // namespace imagesaver::fixtures
