/*
 * Looks up colours in one fixed table, by exact value. The display name builds on the index lookup
 * and falls back to hexadecimal for a colour outside the table.
 */
#include "ImageConfigFormP/ColorNames.h"

#include <cstdio>

namespace imagesaver {

namespace {
// An entry's position is the index NamedColorIndex returns, so reordering the table changes those
// indices.
constexpr TNamedColor kNamedColors[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};
}  // namespace

std::span<const TNamedColor> NamedColors() { return kNamedColors; }

int NamedColorIndex(TColor color) {
  for (std::size_t i = 0; i < std::size(kNamedColors); ++i)
    if (kNamedColors[i].Color == color) return static_cast<int>(i);
  return -1;
}

std::string ColorDisplayName(TColor color) {
  const int index = NamedColorIndex(color);
  if (index >= 0) return kNamedColors[index].Name;
  char text[16];
  // Each channel takes two digits, so RGB(26, 43, 60) gives "#1A2B3C": seven characters and the
  // terminator, well inside the buffer.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
  return text;
}

}  // namespace imagesaver
