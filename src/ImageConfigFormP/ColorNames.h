#pragma once
// The colours the background drop-down offers by name.
#include <span>
#include <string>

#include "graphics/Geometry.h"

namespace imagesaver {

struct TNamedColor {
  const char* Name;
  TColor Color;
};

// The sixteen basic colours, in the order the drop-down lists them.
std::span<const TNamedColor> NamedColors();
// Index of the colour in NamedColors(), or -1 when it has no name there.
int NamedColorIndex(TColor color);
// The colour's name, or its hexadecimal red-green-blue value ("#1A2B3C").
std::string ColorDisplayName(TColor color);

}  // namespace imagesaver
