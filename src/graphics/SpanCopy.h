#pragma once
// Copies a span of bytes between two different bitmaps. Short spans (a strip
// five pixels wide is fifteen bytes; the runs of a stretch are short too) are
// the common case, so they go as two overlapping fixed-size moves instead of
// a call.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imagesaver {

inline void CopySpan(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::uint64_t a[4];
    std::memcpy(&a[0], s, 16);
    std::memcpy(&a[2], s + n - 16, 16);
    std::memcpy(d, &a[0], 16);
    std::memcpy(d + n - 16, &a[2], 16);
  } else if (n >= 8 && n < 16) {
    std::uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else {
    std::memcpy(d, s, n);
  }
}

}  // namespace imagesaver
