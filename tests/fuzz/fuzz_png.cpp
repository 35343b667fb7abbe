// The PNG loading path on arbitrary bytes: the picture drawn over a
// background colour, or a refusal.
#include <cstddef>
#include <cstdint>

#include "Daskelscreen/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const imagesaver::TBitmap b = imagesaver::DecodePng(data, size, 0x123456);
    if (imagesaver::DecodedBytes(b.Width(), b.Height()) > imagesaver::MaxDecodedBytes) __builtin_trap();
  } catch (const imagesaver::PictureError&) {
  }
  return 0;
}
