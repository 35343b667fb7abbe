// Widening rows of 3-byte pixels to 4-byte ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/PixelRows.h"

namespace imagesaver {
namespace {

// Every length up to a few steps of the fast path, from a source that ends
// where the row ends (so a read past it shows under the sanitizer), into a
// destination whose bytes after the row must stay as they were.
TEST(PixelRows, WidenRowGivesEachPixelItsBytesAndAnOpaqueFourth) {
  for (int count = 0; count <= 53; ++count) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(count) * 3);
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(count) * 4 + 8, 0x5A);
    WidenRow(bgrx.data(), bgr.data(), count);
    for (int x = 0; x < count; ++x) {
      const std::size_t s = static_cast<std::size_t>(x) * 3, o = static_cast<std::size_t>(x) * 4;
      ASSERT_EQ(bgrx[o], bgr[s]) << count << " pixels, pixel " << x;
      ASSERT_EQ(bgrx[o + 1], bgr[s + 1]) << count << " pixels, pixel " << x;
      ASSERT_EQ(bgrx[o + 2], bgr[s + 2]) << count << " pixels, pixel " << x;
      ASSERT_EQ(bgrx[o + 3], 0xFF) << count << " pixels, pixel " << x;
    }
    for (std::size_t o = static_cast<std::size_t>(count) * 4; o < bgrx.size(); ++o)
      ASSERT_EQ(bgrx[o], 0x5A) << count << " pixels: byte " << o << " past the row was written";
  }
}

}  // namespace
}  // namespace imagesaver
