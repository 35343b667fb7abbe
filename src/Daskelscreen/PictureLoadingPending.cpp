// PLACEHOLDER until the picture loaders land (PictureLoading.cpp replaces
// this file): nothing is loaded and no caption is drawn.
#include <stdexcept>

#include "Daskelscreen/Daskelscreen.h"

namespace imagesaver {

void TCustomDaskelscreen::LoadPictureFile(const std::string&) {}

void TCustomDaskelscreen::LoadGraphicFile(TPicture&, const std::string&) {
  throw std::runtime_error("not loaded");
}

void TCustomDaskelscreen::DrawCaption(TBitmap&) {}

}  // namespace imagesaver
