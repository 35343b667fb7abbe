#pragma once
// Our own reader for Windows and OS/2 bitmap files, and the 24-bit writer the
// tools and tests share. Every header version (core, info, V2/V3, V4, V5),
// 1/4/8/16/24/32 bits per pixel, RLE4/RLE8, bit fields, top-down and
// bottom-up. Anything else, and any damaged file, is a PictureError; so is
// a read stopped by setting cancel. With fit, a picture the fit shrinks
// comes back fitted (to FitSize of its size).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

TBitmap ReadBmp(const std::uint8_t* data, std::size_t size, const FitRequest* fit = nullptr,
                const std::atomic<bool>* cancel = nullptr);
inline TBitmap ReadBmp(std::string_view bytes) {
  return ReadBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A whole .bmp file: 24 bits, bottom-up, BITMAPINFOHEADER.
std::string WriteBmp(const TBitmap& bitmap);

}  // namespace imagesaver
