// The JPEG loading paths on arbitrary bytes: the header and orientation, a
// full decode, and the scaled decode of a picture fitted to a screen with
// its embedded colour profile, converted as a show converts it.
#include <cstddef>
#include <cstdint>

#include "Daskelscreen/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace imagesaver;
  try {
    ReadJpegInfo(data, size);
  } catch (const PictureError&) {
  }
  try {
    const TBitmap b = DecodeJpeg(data, size);
    if (DecodedBytes(b.Width(), b.Height()) > MaxDecodedBytes) __builtin_trap();
  } catch (const PictureError&) {
  }
  try {
    const FitRequest screen{1024, 768, (size & 1) != 0};
    ColourInfo colour;
    TBitmap b = DecodeJpeg(data, size, &screen, nullptr, &colour);
    if (b.Width() > 1024 || b.Height() > 768) __builtin_trap();
    if (colour.iccProfile.size() > MaxProfileBytes) __builtin_trap();
    ConvertColours(b, colour, ColourTarget{});
  } catch (const PictureError&) {
  }
  return 0;
}
