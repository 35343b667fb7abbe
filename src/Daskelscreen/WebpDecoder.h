#pragma once
// WebP files through libwebp: lossy, lossless, with or without alpha (drawn
// over the background colour); an animated file shows its first frame. With
// fit, a picture the fit shrinks comes back fitted (to FitSize of its
// size). Once cancel is set, the decode stops with a PictureError within
// about a hundredth of the picture's rows.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

// With colour, the file's ICCP profile goes there.
TBitmap DecodeWebp(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                   const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodeWebp(std::string_view bytes, TColor background) {
  return DecodeWebp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
