#pragma once
// AVIF files through libavif with dav1d: the primary picture (an animated
// file's first frame), turned and mirrored as the file says; an alpha channel
// is drawn over the background colour. With fit, a picture the fit shrinks
// comes back fitted (to FitSize of its size). The AV1 decoder cannot be
// stopped once it runs; setting cancel stops the work before it and, after
// it, within a few rows, with a PictureError. With colour, what the file
// says of its colours goes there: its ICC profile or colour code points.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

TBitmap DecodeAvif(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                   const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodeAvif(std::string_view bytes, TColor background) {
  return DecodeAvif(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

// The EXIF orientation value (1..8) of a picture turned anticlockwise by
// quarterTurns and then, when mirror is 0 or 1, mirrored top to bottom (0) or
// left to right (1), as the HEIF rotation and mirror properties apply.
int OrientationOfTurnAndMirror(int quarterTurns, int mirror);

}  // namespace imagesaver
