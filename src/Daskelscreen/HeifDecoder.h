#pragma once
// HEIC files through libheif and libde265 (and AVIF files through libheif
// and dav1d, in a build without libavif): the primary image, turned and
// mirrored as the file says; an alpha channel is drawn over the background
// colour. With fit, a picture the fit shrinks comes back fitted (to FitSize
// of its size). The library cannot be stopped once it decodes; setting
// cancel stops the work before and after it, with a PictureError.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

// With colour, what the file says of its colours goes there: the colour
// box's ICC profile or nclx code points.
TBitmap DecodeHeif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                   const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodeHeif(std::string_view bytes, TColor background) {
  return DecodeHeif(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
