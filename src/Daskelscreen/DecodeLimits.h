#pragma once
// What every picture decoder shares: the error it raises on a file it cannot
// read, the bound on the memory a decoded picture may take, the flag that
// stops a decode nobody waits for, and the drawing of the background colour
// and of translucent pixels over it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace imagesaver {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No decoded picture may take more than this; a file that claims more is
// refused before anything is allocated.
inline constexpr std::uint64_t MaxDecodedBytes = std::uint64_t{256} << 20;

// The bytes of a width x height picture of bytesPerPixel, rows padded to four
// bytes as the bitmaps' are. Sizes up to 2^30 a side cannot overflow it.
inline std::uint64_t DecodedBytes(std::int64_t width, std::int64_t height, unsigned bytesPerPixel = 3) {
  return ((static_cast<std::uint64_t>(width) * bytesPerPixel + 3) & ~std::uint64_t{3}) *
         static_cast<std::uint64_t>(height);
}

// Throws unless a width x height picture is positive and, held at
// bytesPerPixel (3 for the 24-bit bitmap, 4 where a decoder holds alpha),
// within the bound.
inline void CheckDecodedSize(std::int64_t width, std::int64_t height, const char* what,
                             unsigned bytesPerPixel = 3) {
  if (width <= 0 || height <= 0) throw PictureError(std::string(what) + ": empty picture");
  if (width > (std::int64_t{1} << 30) || height > (std::int64_t{1} << 30) ||
      DecodedBytes(width, height, bytesPerPixel) > MaxDecodedBytes)
    throw PictureError(std::string(what) + ": picture too large");
}

// Whether the caller has stopped waiting for the picture.
inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// Work nobody waits for any more ends here, as a failed decode does.
inline void StopIfCancelled(const std::atomic<bool>* cancel, const char* what) {
  if (Cancelled(cancel)) throw PictureError(std::string(what) + ": cancelled");
}

// A row of width pixels of the background colour, to start a row from.
inline std::vector<std::uint8_t> BackgroundRow(int width, std::uint32_t background) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (std::size_t i = 0; i < row.size(); i += 3) {
    row[i] = static_cast<std::uint8_t>((background >> 16) & 0xFF);
    row[i + 1] = static_cast<std::uint8_t>((background >> 8) & 0xFF);
    row[i + 2] = static_cast<std::uint8_t>(background & 0xFF);
  }
  return row;
}

// One row of four-byte pixels (blue, green, red, alpha; red first when
// redFirst) drawn over the background into a row of the 24-bit bitmap.
inline void FlattenAlphaRow(const std::uint8_t* src, std::uint8_t* dst, int width, std::uint32_t background,
                            bool redFirst = false) {
  const unsigned bg[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};
  const int r = redFirst ? 0 : 2, b = redFirst ? 2 : 0;
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const unsigned a = src[3], rest = 255 - a;
    dst[0] = static_cast<std::uint8_t>((src[b] * a + bg[0] * rest + 127) / 255);
    dst[1] = static_cast<std::uint8_t>((src[1] * a + bg[1] * rest + 127) / 255);
    dst[2] = static_cast<std::uint8_t>((src[r] * a + bg[2] * rest + 127) / 255);
  }
}

// One row of a library's interleaved red-first pixels (with alpha: four
// bytes, drawn over the background; else three) into a row of the 24-bit
// bitmap.
inline void RedFirstRow(const std::uint8_t* src, std::uint8_t* dst, int width, bool alpha, std::uint32_t background) {
  if (alpha) {
    FlattenAlphaRow(src, dst, width, background, true);
    return;
  }
  for (int x = 0; x < width; ++x, src += 3, dst += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

}  // namespace imagesaver
