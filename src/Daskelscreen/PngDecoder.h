#pragma once
// PNG files through libpng: every colour type and bit depth, palettes with
// transparency and interlaced files; transparent and translucent pixels are
// drawn over the background colour. With fit, a picture the fit shrinks
// comes back fitted (to FitSize of its size). Once cancel is set, the decode
// stops with a PictureError at the next row.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

// With colour, what the file says of its colours goes there: the iCCP
// profile, else cHRM and gAMA (nothing for an sRGB chunk).
TBitmap DecodePng(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                  const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodePng(std::string_view bytes, TColor background) {
  return DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
