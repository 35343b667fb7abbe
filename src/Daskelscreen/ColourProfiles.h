#pragma once
// Colour management: what a picture file says of its colours, and the
// conversion of a decoded picture from them to the display's colours (the
// profile the system keeps for the display, else sRGB). A picture that says
// nothing, or only what sRGB is anyway, is left exactly as decoded; a
// profile that cannot be used is ignored.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/Bitmap.h"

namespace imagesaver {

// Chromaticities (CIE x, y) of a white point and three primaries.
struct Chromaticities {
  double whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};

// How stored values become light: the sRGB curve, or a plain power
// (light = value ^ gamma).
enum class TransferCurve : std::uint8_t { Srgb, Power };

// Colours described without an ICC profile: PNG's cHRM and gAMA, or the
// code points of a HEIC or AVIF colour box.
struct ColourDescription {
  Chromaticities primaries;
  TransferCurve curve = TransferCurve::Srgb;
  double gamma = 2.2;  // for TransferCurve::Power
};

// What a decoder found out about a picture's colours. Empty: nothing (the
// picture is taken as sRGB and left untouched). An embedded ICC profile
// goes before a description.
struct ColourInfo {
  std::vector<std::uint8_t> iccProfile;
  std::optional<ColourDescription> described;
  bool Empty() const { return iccProfile.empty() && !described; }
};

// Profiles larger than this are not read: real ones are a few kilobytes,
// the largest device profiles a few hundred.
inline constexpr std::size_t MaxProfileBytes = std::size_t{4} << 20;

// The primaries of BT.709 and sRGB, white D65.
inline constexpr Chromaticities Bt709Primaries{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// Colours named by the code points of ITU-T H.273 (colour primaries and
// transfer characteristics), as HEIC and AVIF colour boxes and video
// streams give them. Unspecified values are taken as sRGB's; none for
// values that name no primaries or a curve the saver does not show (the
// HDR curves among them). BT.709's camera curve is shown as sRGB's, as
// displays show such pictures.
std::optional<ColourDescription> DescribeCodePoints(int colourPrimaries, int transferCharacteristics);

// Whether a description is sRGB as near as files write it (a power of 2.2
// for the sRGB curve, chromaticities to about two places), so that such a
// picture is left untouched as one that says nothing is.
bool NearSrgb(const ColourDescription& d);

// Where converted colours go: the display's ICC profile, or sRGB when it is
// empty (or cannot be used).
struct ColourTarget {
  std::vector<std::uint8_t> displayProfile;
};

// Converts the bitmap in place from the colours source describes to the
// target's. Returns false, the bitmap untouched, when there is nothing to
// do or source cannot be used (a damaged or hostile profile, one that is not
// RGB). Once cancel is set it stops with a PictureError within a few rows.
bool ConvertColours(TBitmap& bitmap, const ColourInfo& source, const ColourTarget& target,
                    const std::atomic<bool>* cancel = nullptr);

}  // namespace imagesaver
