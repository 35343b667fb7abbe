#include "Daskelscreen/BmpReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace imagesaver {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void Fail(const char* why) { throw PictureError(std::string("bitmap file: ") + why); }

std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, bits = 0;

  explicit Channel(std::uint32_t m, int pixelBits) : mask(m) {
    if (m == 0) return;
    if (pixelBits < 32 && (m >> pixelBits) != 0) Fail("colour mask wider than the pixel");
    while (((m >> shift) & 1) == 0) ++shift;
    const std::uint32_t v = m >> shift;
    if ((v & (v + 1)) != 0) Fail("colour mask with gaps");
    while (bits < 32 && ((v >> bits) & 1)) ++bits;
  }
  std::uint8_t Of(std::uint32_t px) const {
    if (bits == 0) return 0;
    const std::uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + top / 2) / top);
  }
};

struct Header {
  std::int64_t width = 0, height = 0;
  bool topDown = false, core = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t tableStart = 0;  // palette (or masks of a plain info header) follow here
};

Header ReadHeader(const std::uint8_t* d, std::size_t size) {
  if (size < 18 || d[0] != 'B' || d[1] != 'M') Fail("not a bitmap file");
  const std::uint32_t headerSize = U32(d + 14);
  Header h;
  if (headerSize == 12) {
    if (size < 14 + 12) Fail("truncated header");
    h.core = true;
    h.width = U16(d + 18);
    h.height = U16(d + 20);
    h.bits = static_cast<int>(U16(d + 24));
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) Fail("unsupported bit count");
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (size < 14 + static_cast<std::size_t>(headerSize)) Fail("truncated header");
    h.width = I32(d + 18);
    const std::int64_t height = I32(d + 22);
    h.bits = static_cast<int>(U16(d + 28));
    h.compression = U32(d + 30);
    h.colorsUsed = U32(d + 46);
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (headerSize >= 52)
      for (int i = 0; i < 3; ++i) h.masks[i] = U32(d + 54 + 4 * i);
  } else {
    Fail("unsupported header version");
  }
  h.tableStart = 14 + headerSize;
  if (h.width <= 0 || h.height <= 0) Fail("empty or negative size");

  switch (h.compression) {
    case kRgb:
      if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        Fail("unsupported bit count");
      break;
    case kRle8:
    case kRle4:
      if (h.bits != (h.compression == kRle8 ? 8 : 4)) Fail("run-length code and bit count differ");
      if (h.topDown) Fail("top-down run-length bitmap");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bits != 16 && h.bits != 32) Fail("bit fields need 16 or 32 bits");
      if (headerSize == 40) {
        // A plain info header keeps its masks just after it.
        const std::size_t n = h.compression == kAlphaBitFields ? 16 : 12;
        if (size < h.tableStart + n) Fail("colour masks past the end");
        for (int i = 0; i < 3; ++i) h.masks[i] = U32(d + h.tableStart + 4 * i);
        h.tableStart += n;
      }
      break;
    default:
      Fail("unsupported compression");
  }
  if (h.compression == kRgb && h.bits == 16) {
    h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F;
  } else if (h.compression == kRgb && h.bits == 32) {
    h.masks[0] = 0xFF0000; h.masks[1] = 0xFF00; h.masks[2] = 0xFF;
  }
  return h;
}

class Reader {
 public:
  Reader(const std::uint8_t* d, std::size_t size, const FitRequest* fit, const std::atomic<bool>* cancel)
      : d_(d), size_(size), fit_(fit), cancel_(cancel) {}

  TBitmap Read() {
    h_ = ReadHeader(d_, size_);
    CheckDecodedSize(h_.width, h_.height, "bitmap file");
    ReadPalette();
    std::size_t offset = U32(d_ + 10);
    if (offset == 0) offset = paletteEnd_;
    if (offset < paletteEnd_ || offset >= size_) Fail("pixel data outside the file");
    if (h_.compression == kRle8 || h_.compression == kRle4) {
      // Runs move about the picture: it is made whole first.
      bitmap_.SetSize(static_cast<int>(h_.width), static_cast<int>(h_.height));
      ReadRunLength(offset);
      return ShrinkToFit(std::move(bitmap_), fit_, cancel_);
    }
    return ReadPlain(offset);
  }

 private:
  void ReadPalette() {
    paletteEnd_ = h_.tableStart;
    if (h_.bits > 8) return;
    const std::uint32_t full = 1u << h_.bits;
    // A table may list more colours than the pixels can reach; only those
    // within reach are read.
    const std::uint32_t count =
        h_.core || h_.colorsUsed == 0 || h_.colorsUsed > full ? full : h_.colorsUsed;
    const std::size_t entry = h_.core ? 3 : 4;
    paletteEnd_ = h_.tableStart + static_cast<std::size_t>(count) * entry;
    if (paletteEnd_ > size_) Fail("palette past the end");
    palette_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* p = d_ + h_.tableStart + i * entry;
      palette_[i] = {p[0], p[1], p[2]};
    }
  }

  void PutIndex(std::uint8_t* px, std::uint32_t index) const {
    if (index >= palette_.size()) Fail("colour index outside the palette");
    std::memcpy(px, palette_[index].data(), 3);
  }

  int TargetRow(std::int64_t fileRow) const {
    return static_cast<int>(h_.topDown ? fileRow : h_.height - 1 - fileRow);
  }

  // Rows of fixed size, read from the top of the picture down wherever the
  // file keeps them.
  TBitmap ReadPlain(std::size_t offset) {
    const std::uint64_t stride = ((static_cast<std::uint64_t>(h_.width) * h_.bits + 31) / 32) * 4;
    const std::uint64_t lastRow = (static_cast<std::uint64_t>(h_.width) * h_.bits + 7) / 8;
    // The final row may lack its padding; everything else must be there.
    if (offset + stride * (h_.height - 1) + lastRow > size_) Fail("pixel data past the end");
    const int w = static_cast<int>(h_.width);
    const Channel r(h_.masks[0], h_.bits), g(h_.masks[1], h_.bits), b(h_.masks[2], h_.bits);
    TPictureRows rows(w, static_cast<int>(h_.height), fit_);
    for (int y = 0; y < h_.height; ++y) {
      StopIfCancelled(cancel_, "bitmap file");
      // The row order is its own inverse.
      const std::uint8_t* s = d_ + offset + stride * static_cast<std::uint64_t>(TargetRow(y));
      std::uint8_t* out = rows.Row(y);
      switch (h_.bits) {
        case 1:
          for (int x = 0; x < w; ++x) PutIndex(out + 3 * x, (s[x >> 3] >> (7 - (x & 7))) & 1);
          break;
        case 4:
          for (int x = 0; x < w; ++x) PutIndex(out + 3 * x, (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
          break;
        case 8:
          for (int x = 0; x < w; ++x) PutIndex(out + 3 * x, s[x]);
          break;
        case 24:
          std::memcpy(out, s, static_cast<std::size_t>(w) * 3);
          break;
        case 16:
        case 32:
          for (int x = 0; x < w; ++x) {
            const std::uint32_t px = h_.bits == 16 ? U16(s + 2 * x) : U32(s + 4 * x);
            out[3 * x] = b.Of(px);
            out[3 * x + 1] = g.Of(px);
            out[3 * x + 2] = r.Of(px);
          }
          break;
      }
      rows.Done(y);
    }
    return rows.Finish();
  }

  // Run-length data, bottom-up: (count, colours) runs, and escapes for end of
  // line, end of bitmap, a delta move and absolute runs. Pixels it skips stay
  // black. As every common viewer does, pixels past the width or the height
  // are dropped (some writers pad odd rows past the width) and a stream that
  // ends early leaves the rest black; only a stream without one whole code
  // is refused.
  void ReadRunLength(std::size_t offset) {
    const bool four = h_.compression == kRle4;
    const std::int64_t w = h_.width, hgt = h_.height;
    std::size_t p = offset;
    std::int64_t x = 0, y = 0;
    auto put = [&](std::uint32_t index) {
      if (x < w) PutIndex(bitmap_.Row(TargetRow(y)) + 3 * x, index);
      ++x;
    };
    if (p + 2 > size_) Fail("no run-length data");
    // Rows only go up, so nothing after the last row can show.
    for (std::uint32_t codes = 0; p + 2 <= size_ && y < hgt; ++codes) {
      // A row can take thousands of codes (moves of no distance among them).
      if ((codes & 0xFFF) == 0) StopIfCancelled(cancel_, "bitmap file");
      const std::uint8_t count = d_[p], value = d_[p + 1];
      p += 2;
      if (count > 0) {
        for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
        continue;
      }
      switch (value) {
        case 0:  // end of line
          x = 0;
          ++y;
          break;
        case 1:  // end of bitmap
          return;
        case 2:  // delta
          if (p + 2 > size_) return;
          x += d_[p];
          y += d_[p + 1];
          p += 2;
          break;
        default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
          const std::size_t bytes = four ? (value + 1u) / 2 : value;
          const std::size_t there = std::min(bytes, size_ - p);
          const std::size_t pixels = std::min<std::size_t>(value, four ? there * 2 : there);
          for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t byte = d_[p + (four ? i / 2 : i)];
            put(four ? ((i & 1) ? byte & 15 : byte >> 4) : byte);
          }
          if (there < bytes) return;
          p += bytes + (bytes & 1);
          break;
        }
      }
    }
  }

  const std::uint8_t* d_;
  std::size_t size_;
  const FitRequest* fit_;
  const std::atomic<bool>* cancel_;
  Header h_;
  std::vector<std::array<std::uint8_t, 3>> palette_;
  std::size_t paletteEnd_ = 0;
  TBitmap bitmap_;
};

void Put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

TBitmap ReadBmp(const std::uint8_t* data, std::size_t size, const FitRequest* fit, const std::atomic<bool>* cancel) {
  return Reader(data, size, fit, cancel).Read();
}

std::string WriteBmp(const TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const std::uint32_t stride = static_cast<std::uint32_t>(TBitmap::StrideFor(w));
  const std::uint32_t image = stride * static_cast<std::uint32_t>(h);
  std::string s;
  s.reserve(54 + image);
  s += "BM";
  Put32(s, 54 + image);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, static_cast<std::uint32_t>(w));
  Put32(s, static_cast<std::uint32_t>(h));
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, kRgb);
  Put32(s, image);
  Put32(s, 3780);  // 96 dpi
  Put32(s, 3780);
  Put32(s, 0);
  Put32(s, 0);
  for (int y = h - 1; y >= 0; --y) {
    const char* row = reinterpret_cast<const char*>(bitmap.Row(y));
    s.append(row, static_cast<std::size_t>(w) * 3);
    s.append(stride - static_cast<std::size_t>(w) * 3, '\0');
  }
  return s;
}

}  // namespace imagesaver
