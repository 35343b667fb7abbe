#pragma once
// How many transition styles there are and which of them a fresh install
// allows: the catalogue, the settings and the choice of the next style all
// count from here.
#include <bitset>

namespace imagesaver {

// Styles 0..kStyleCount-1. Style 0 is the plain cut, drawn only when no
// other style is allowed.
constexpr int kStyleCount = 128;

// Bit n stands for style n.
using TStyleSet = std::bitset<kStyleCount>;

// The four rotations, which a fresh install leaves off.
constexpr int kFirstRotateIn = 119, kLastRotateIn = 122;

// The styles allowed before section "Transitions" switches any off: all but
// the cut and the rotations.
inline TStyleSet DefaultAllowedStyles() {
  TStyleSet styles;
  for (int s = 1; s < kStyleCount; ++s) styles.set(static_cast<std::size_t>(s));
  for (int s = kFirstRotateIn; s <= kLastRotateIn; ++s) styles.reset(static_cast<std::size_t>(s));
  return styles;
}

}  // namespace imagesaver
