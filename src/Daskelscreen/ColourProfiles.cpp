#include "Daskelscreen/ColourProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <lcms2.h>

#include "Daskelscreen/DecodeLimits.h"

namespace imagesaver {
namespace {

// Each conversion has a library context of its own: pictures are prepared
// on workers while the main thread may load one too, and the library keeps
// its error handler per context.
struct Context {
  cmsContext c = cmsCreateContext(nullptr, nullptr);
  Context() {
    if (c) cmsSetLogErrorHandlerTHR(c, [](cmsContext, cmsUInt32Number, const char*) {});
  }
  ~Context() {
    if (c) cmsDeleteContext(c);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

struct Profile {
  cmsHPROFILE h = nullptr;
  ~Profile() {
    if (h) cmsCloseProfile(h);
  }
  Profile() = default;
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
};

struct Transform {
  cmsHTRANSFORM h = nullptr;
  ~Transform() {
    if (h) cmsDeleteTransform(h);
  }
};

// An RGB profile of a device or colour space, within the bound; anything
// else (grey and CMYK profiles, links, abstract and named-colour ones)
// cannot describe the bitmap's pixels.
cmsHPROFILE OpenRgbProfile(cmsContext ctx, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > MaxProfileBytes) return nullptr;
  cmsHPROFILE h = cmsOpenProfileFromMemTHR(ctx, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  if (!h) return nullptr;
  const cmsProfileClassSignature cls = cmsGetDeviceClass(h);
  const bool device = cls == cmsSigInputClass || cls == cmsSigDisplayClass || cls == cmsSigOutputClass ||
                      cls == cmsSigColorSpaceClass;
  if (!device || cmsGetColorSpace(h) != cmsSigRgbData) {
    cmsCloseProfile(h);
    return nullptr;
  }
  return h;
}

cmsHPROFILE DescribedProfile(cmsContext ctx, const ColourDescription& d) {
  const Chromaticities& p = d.primaries;
  const cmsCIExyY white{p.whiteX, p.whiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{p.redX, p.redY, 1.0}, {p.greenX, p.greenY, 1.0}, {p.blueX, p.blueY, 1.0}};
  cmsToneCurve* curve = nullptr;
  if (d.curve == TransferCurve::Srgb) {
    const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    curve = cmsBuildParametricToneCurve(ctx, 4, srgb);
  } else {
    if (!(d.gamma > 0.1 && d.gamma < 10.0)) return nullptr;
    curve = cmsBuildGamma(ctx, d.gamma);
  }
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE h = cmsCreateRGBProfileTHR(ctx, &white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return h;
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// Rows converted between looks at the cancel flag.
constexpr int kRowsAtOnce = 64;

}  // namespace

std::optional<ColourDescription> DescribeCodePoints(int colourPrimaries, int transferCharacteristics) {
  ColourDescription d;
  switch (colourPrimaries) {
    case 1: case 2: d.primaries = Bt709Primaries; break;
    case 4: d.primaries = {0.310, 0.316, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08}; break;       // BT.470 M
    case 5: d.primaries = {0.3127, 0.3290, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06}; break;     // BT.601 625
    case 6: case 7: d.primaries = {0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}; break;
    case 8: d.primaries = {0.310, 0.316, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049}; break;  // film
    case 9: d.primaries = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046}; break;  // BT.2020
    case 11: d.primaries = {0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}; break;   // DCI-P3
    case 12: d.primaries = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}; break; // Display P3
    case 22: d.primaries = {0.3127, 0.3290, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077}; break; // EBU 3213
    default: return std::nullopt;
  }
  switch (transferCharacteristics) {
    case 1: case 2: case 6: case 7: case 13: case 14: case 15: d.curve = TransferCurve::Srgb; break;
    case 4: d.curve = TransferCurve::Power; d.gamma = 2.2; break;
    case 5: d.curve = TransferCurve::Power; d.gamma = 2.8; break;
    case 8: d.curve = TransferCurve::Power; d.gamma = 1.0; break;
    default: return std::nullopt;
  }
  return d;
}

bool NearSrgb(const ColourDescription& d) {
  if (d.curve == TransferCurve::Power && !Near(d.gamma, 2.2, 0.05)) return false;
  const Chromaticities& a = d.primaries;
  const Chromaticities& b = Bt709Primaries;
  constexpr double t = 0.006;
  return Near(a.whiteX, b.whiteX, t) && Near(a.whiteY, b.whiteY, t) && Near(a.redX, b.redX, t) &&
         Near(a.redY, b.redY, t) && Near(a.greenX, b.greenX, t) && Near(a.greenY, b.greenY, t) &&
         Near(a.blueX, b.blueX, t) && Near(a.blueY, b.blueY, t);
}

bool ConvertColours(TBitmap& bitmap, const ColourInfo& source, const ColourTarget& target,
                    const std::atomic<bool>* cancel) {
  if (bitmap.Empty() || source.Empty()) return false;
  if (source.iccProfile.empty() && NearSrgb(*source.described)) return false;
  if (!source.iccProfile.empty() && source.iccProfile == target.displayProfile) return false;
  const Context ctx;
  if (!ctx.c) return false;
  Profile in;
  in.h = OpenRgbProfile(ctx.c, source.iccProfile);
  if (!in.h && source.described) in.h = DescribedProfile(ctx.c, *source.described);
  if (!in.h) return false;
  Profile out;
  out.h = OpenRgbProfile(ctx.c, target.displayProfile);
  if (!out.h) out.h = cmsCreate_sRGBProfileTHR(ctx.c);
  if (!out.h) return false;
  const Transform t{cmsCreateTransformTHR(ctx.c, in.h, TYPE_BGR_8, out.h, TYPE_BGR_8, INTENT_PERCEPTUAL, 0)};
  if (!t.h) return false;
  const int w = bitmap.Width(), h = bitmap.Height();
  const auto stride = static_cast<cmsUInt32Number>(bitmap.Stride());
  for (int y = 0; y < h; y += kRowsAtOnce) {
    StopIfCancelled(cancel, "colour conversion");
    const int rows = std::min(kRowsAtOnce, h - y);
    // Same layout in and out: the library converts a pixel before it writes it.
    cmsDoTransformLineStride(t.h, bitmap.Row(y), bitmap.Row(y), static_cast<cmsUInt32Number>(w),
                             static_cast<cmsUInt32Number>(rows), stride, stride, 0, 0);
  }
  return true;
}

}  // namespace imagesaver
