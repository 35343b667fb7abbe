// Colour profiles on arbitrary bytes: a picture's embedded profile, and the
// display's profile the pictures go to. Either converts a small picture or
// is refused; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace imagesaver;
  TBitmap picture(7, 5);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, RGB(x * 40, y * 60, 255 - x * 30));
  try {
    ColourInfo embedded;
    embedded.iccProfile.assign(data, data + size);
    ConvertColours(picture, embedded, ColourTarget{});
    // A display with this profile, a picture described by primaries and gamma.
    ColourInfo described;
    described.described = ColourDescription{Bt709Primaries, TransferCurve::Power, 1.8};
    ConvertColours(picture, described, ColourTarget{embedded.iccProfile});
  } catch (const PictureError&) {
  }
  if (picture.Width() != 7 || picture.Height() != 5) __builtin_trap();
  return 0;
}
