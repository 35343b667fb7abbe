#pragma once
// Rows of 3-byte pixels (blue, green, red) widened to the 4-byte pixels
// (blue, green, red, 255) that displays of 32 bits a pixel take: a whole
// frame goes through this on its way to the screen, so it has fast paths.
#include <cstdint>

namespace imagesaver {

// count pixels from bgr to bgrx; the two must not overlap.
void WidenRow(std::uint8_t* bgrx, const std::uint8_t* bgr, int count);

}  // namespace imagesaver
