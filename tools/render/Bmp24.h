#pragma once
// Uncompressed 24-bit BMP files, read and written; enough for the render tool.
#include <string>

#include "graphics/Bitmap.h"

namespace imagesaver::render {

// Reads a 24-bit uncompressed BMP (bottom-up or top-down). On failure returns
// false and says why in error.
bool ReadBmp24(const std::string& path, TBitmap& out, std::string& error);
// Writes a bottom-up 24-bit BMP.
bool WriteBmp24(const std::string& path, const TBitmap& bitmap, std::string& error);

}  // namespace imagesaver::render
