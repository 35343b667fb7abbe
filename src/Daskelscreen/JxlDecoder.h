#pragma once
// JPEG XL files through libjxl: the picture (an animated file's first frame)
// turned and mirrored as the file says; an alpha channel is drawn over the
// background colour. With fit, a picture the fit shrinks comes back fitted
// (to FitSize of its size). The file is handed to the library a piece at a
// time, so that once cancel is set the decode stops with a PictureError
// within about a hundredth of the file. With colour, the colours the
// decoded pixels are in go there, unless they are sRGB's: as an ICC profile.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Daskelscreen/ColourProfiles.h"
#include "Daskelscreen/DecodeLimits.h"
#include "Daskelscreen/PictureFit.h"
#include "graphics/Bitmap.h"

namespace imagesaver {

TBitmap DecodeJxl(const std::uint8_t* data, std::size_t size, TColor background, const FitRequest* fit = nullptr,
                  const std::atomic<bool>* cancel = nullptr, ColourInfo* colour = nullptr);
inline TBitmap DecodeJxl(std::string_view bytes, TColor background) {
  return DecodeJxl(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), background);
}

}  // namespace imagesaver
