#pragma once
// Copies a span of bytes between two different bitmaps. Short spans (a strip
// five pixels wide is fifteen bytes; the runs of a stretch are short too) are
// the common case, so they go as two overlapping fixed-size moves instead of
// a call.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imagesaver {

// n bytes, Size <= n <= 2 * Size, as a move of the first Size bytes and one
// of the last Size bytes, both read before either is written.
template <std::size_t Size>
inline void CopyTwoOverlapping(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  std::uint8_t head[Size], tail[Size];
  std::memcpy(head, s, Size);
  std::memcpy(tail, s + n - Size, Size);
  std::memcpy(d, head, Size);
  std::memcpy(d + n - Size, tail, Size);
}

inline void CopySpan(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n >= 16 && n <= 32) CopyTwoOverlapping<16>(d, s, n);
  else if (n >= 8 && n < 16) CopyTwoOverlapping<8>(d, s, n);
  else if (n >= 4 && n < 8) CopyTwoOverlapping<4>(d, s, n);
  else std::memcpy(d, s, n);
}

}  // namespace imagesaver
