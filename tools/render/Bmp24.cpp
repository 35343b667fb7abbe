/*
 * Converts between 24-bit BMP files and TBitmap pixels, taking header fields apart byte by byte,
 * lowest byte first, so the host's byte order doesn't matter. Reading loads the whole file and
 * checks the header and data size before it resizes the bitmap, so a rejected file leaves the
 * caller's bitmap as it was. Writing emits a 54-byte header, then the rows from the bottom up.
 */
#include "Bmp24.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace imagesaver::render {
namespace {

// The top byte is made unsigned before its shift, since 0x80 or more moved up 24 bits doesn't fit
// a signed int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

bool ReadBmp24(const std::string& path, TBitmap& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) { error = "cannot open " + path; return false; }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes cover the 14-byte file header and the 40-byte info header, so the fixed offsets read
  // below stay in range.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') { error = path + " is not a BMP file"; return false; }
  const std::uint32_t dataOffset = U32(&file[10]);
  const std::uint32_t headerSize = U32(&file[14]);
  if (headerSize < 40 || 14 + static_cast<std::uint64_t>(headerSize) > file.size()) {
    error = path + ": unsupported BMP header"; return false;
  }
  const std::int32_t width = static_cast<std::int32_t>(U32(&file[18]));
  const std::int32_t rawHeight = static_cast<std::int32_t>(U32(&file[22]));
  const std::uint16_t bits = U16(&file[28]);
  const std::uint32_t compression = U32(&file[30]);
  if (bits != 24 || compression != 0) { error = path + ": only uncompressed 24-bit BMP files are read here"; return false; }
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) { error = path + ": bad picture size"; return false; }
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 + 3 = 18, masked down to 16.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
  if (stride * height > TBitmap::MaxBytes || dataOffset + stride * height > file.size()) {
    error = path + ": picture data missing or too large"; return false;
  }
  out.SetSize(width, static_cast<int>(height));
  for (std::int64_t y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, picture row 0 comes from file row 2.
    const std::int64_t fileRow = topDown ? y : height - 1 - y;
    std::memcpy(out.Row(static_cast<int>(y)), &file[dataOffset + fileRow * stride], static_cast<std::size_t>(width) * 3);
  }
  return true;
}

bool WriteBmp24(const std::string& path, const TBitmap& bitmap, std::string& error) {
  const std::uint32_t stride = static_cast<std::uint32_t>(TBitmap::StrideFor(bitmap.Width()));
  const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(bitmap.Height());
  std::vector<std::uint8_t> header(54, 0);
  header[0] = 'B';
  header[1] = 'M';
  Put32(&header[2], 54 + dataSize);
  Put32(&header[10], 54);
  Put32(&header[14], 40);
  Put32(&header[18], static_cast<std::uint32_t>(bitmap.Width()));
  // A positive height marks the rows as bottom-up, which the loop below must match.
  Put32(&header[22], static_cast<std::uint32_t>(bitmap.Height()));
  Put16(&header[26], 1);
  Put16(&header[28], 24);
  Put32(&header[34], dataSize);
  Put32(&header[38], 2835);  // 72 dpi
  Put32(&header[42], 2835);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) { error = "cannot write " + path; return false; }
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  for (int y = bitmap.Height() - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(bitmap.Row(y)), stride);
  // Stream errors persist, so one check covers the header and row writes; a partial file may
  // remain.
  if (!out) { error = "cannot write " + path; return false; }
  return true;
}

}  // namespace imagesaver::render
