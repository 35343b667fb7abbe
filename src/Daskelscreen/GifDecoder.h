#pragma once
// GIF files through giflib, as a still picture: the first image on its
// logical screen, with the screen and transparent pixels in the given
// background colour. With fit, a picture the fit shrinks comes back fitted
// (to FitSize of its size). Once cancel is set, the decode stops
// with a PictureError at the next row.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

TBitmap DecodeGif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                  const std::atomic<bool>* cancel = nullptr);
inline TBitmap DecodeGif(std::string_view bytes, TColor background) {
  return DecodeGif(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
