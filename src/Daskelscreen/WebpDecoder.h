#pragma once
// WebP files through libwebp: lossy, lossless, with or without alpha (drawn
// over the background colour); an animated file shows its first frame. Once
// cancel is set, the decode stops with a PictureError within a
// thousandth or so of the file.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/DecodeLimits.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

TBitmap DecodeWebp(const std::uint8_t* data, std::size_t size, TColor background,
                   const std::atomic<bool>* cancel = nullptr);
inline TBitmap DecodeWebp(std::string_view bytes, TColor background) {
  return DecodeWebp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
