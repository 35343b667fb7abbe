// The PNG loading paths on arbitrary bytes: the picture drawn over a
// background colour, whole and fitted to a screen as it is decoded (its
// colour chunks converted as a show converts them), or a refusal.
#include <cstddef>
#include <cstdint>

#include "Daskelscreen/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const imagesaver::TBitmap b = imagesaver::DecodePng(data, size, 0x123456);
    if (imagesaver::DecodedBytes(b.Width(), b.Height()) > imagesaver::MaxDecodedBytes) __builtin_trap();
  } catch (const imagesaver::PictureError&) {
  }
  try {
    // Small enough that the seeds shrink to it.
    const imagesaver::FitRequest screen{16, 12, (size & 1) != 0};
    imagesaver::ColourInfo colour;
    imagesaver::TBitmap b = imagesaver::DecodePng(data, size, 0x123456, &screen, nullptr, &colour);
    if (b.Width() > screen.width || b.Height() > screen.height) __builtin_trap();
    imagesaver::ConvertColours(b, colour, imagesaver::ColourTarget{});
  } catch (const imagesaver::PictureError&) {
  }
  return 0;
}
