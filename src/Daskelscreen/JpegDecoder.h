#pragma once
// JPEG files through libjpeg-turbo. Phones store pictures sideways with an
// EXIF orientation tag; the decoder turns them upright. When the picture is
// to be fitted to a smaller control it decodes straight to the smallest
// scale of eighths (1/8 to 7/8) that still covers the fitted size, and
// area-averages the rest of the way, giving exactly the size a full decode
// and fit would give.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

struct JpegInfo {
  int width = 0, height = 0;  // as shown, after the orientation
  int orientation = 1;        // the EXIF value 1..8 (1 when there is none)
};

JpegInfo ReadJpegInfo(const std::uint8_t* data, std::size_t size);

// Decodes the whole picture, upright. With fit, it comes back already fitted
// (to FitSize of its upright size). Once cancel is set, the decode stops
// with a PictureError at the next line. With colour, the embedded ICC
// profile (APP2 segments) goes there.
TBitmap DecodeJpeg(const std::uint8_t* data, std::size_t size, const FitRequest* fit = nullptr,
                   const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodeJpeg(std::string_view bytes, const FitRequest* fit = nullptr) {
  return DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), fit);
}

// The number of eighths (1..8) a width x height picture is decoded at to
// cover target: the smallest whose rounded-up size is at least the target.
unsigned ScaleCovering(std::int64_t width, std::int64_t height, const TSize& target);

// The bitmap as a viewer shows a picture stored with that orientation value.
// Once cancel is set, it stops with a PictureError at the next row.
TBitmap ApplyOrientation(const TBitmap& stored, int orientation, const std::atomic<bool>* cancel = nullptr);

}  // namespace imagesaver
