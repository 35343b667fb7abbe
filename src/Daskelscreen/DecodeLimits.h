#pragma once
// What every picture decoder shares: the error it raises on a file it cannot
// read, and the bound on the memory a decoded picture may take.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace imagesaver {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No decoded picture may take more than this as a 24-bit bitmap; a file that
// claims more is refused before anything is allocated.
inline constexpr std::uint64_t MaxDecodedBytes = std::uint64_t{256} << 20;

inline std::uint64_t DecodedBytes(std::int64_t width, std::int64_t height) {
  return ((static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3}) *
         static_cast<std::uint64_t>(height);
}

// Throws unless a width x height picture is positive and within the bound.
inline void CheckDecodedSize(std::int64_t width, std::int64_t height, const char* what) {
  if (width <= 0 || height <= 0) throw PictureError(std::string(what) + ": empty picture");
  if (width > (std::int64_t{1} << 30) || height > (std::int64_t{1} << 30) ||
      DecodedBytes(width, height) > MaxDecodedBytes)
    throw PictureError(std::string(what) + ": picture too large");
}

}  // namespace imagesaver
