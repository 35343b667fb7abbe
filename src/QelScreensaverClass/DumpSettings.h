#pragma once
// Prints the paths and every field of the settings record, one Name=value a
// line, in the record's declaration order.
#include <ostream>

#include "QelScreensaverClass/Screensaver.h"

namespace imagesaver {

void DumpSettings(const TScreensaver& saver, std::ostream& out);

}  // namespace imagesaver
