// Our bitmap reader on arbitrary bytes, whole and fitted to a screen as it
// reads: it must read or refuse, never crash, overrun or allocate beyond the
// decoded bound.
#include <cstddef>
#include <cstdint>

#include "Daskelscreen/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const imagesaver::TBitmap b = imagesaver::ReadBmp(data, size);
    if (imagesaver::DecodedBytes(b.Width(), b.Height()) > imagesaver::MaxDecodedBytes) __builtin_trap();
  } catch (const imagesaver::PictureError&) {
  }
  try {
    // Small enough that the seeds shrink to it.
    const imagesaver::FitRequest screen{16, 12, (size & 1) != 0};
    const imagesaver::TBitmap b = imagesaver::ReadBmp(data, size, &screen);
    if (b.Width() > screen.width || b.Height() > screen.height) __builtin_trap();
  } catch (const imagesaver::PictureError&) {
  }
  return 0;
}
