#include "Daskelscreen/ColourProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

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

// Between two profiles that are each three curves and a matrix, as nearly
// every RGB profile of a picture or a display is, the conversion is done
// with tables of our own: lcms2's general pipeline costs several times as
// much a pixel, which a large photo's preparation would notice. The curves
// are read as the library reads them; the matrices take the colours
// through the connection space.
class MatrixShaper {
 public:
  bool Build(cmsHPROFILE in, cmsHPROFILE out) {
    double from[3][3], to[3][3];
    cmsToneCurve* inCurves[3];
    cmsToneCurve* outCurves[3];
    if (!Read(in, LCMS_USED_AS_INPUT, from, inCurves) || !Read(out, LCMS_USED_AS_OUTPUT, to, outCurves)) return false;
    double back[3][3];
    if (!Invert(to, back)) return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += back[i][k] * from[k][j];
        // Real pairs of spaces stay well inside this; the sums below
        // cannot overflow then.
        if (!std::isfinite(v) || std::fabs(v) > kLargestCoefficient) return false;
        matrix_[i][j] = static_cast<std::int32_t>(std::lround(v * kOne));
      }
    // Profiles mostly share one curve among the three channels: the
    // channels then share one table, which keeps the tables in the
    // processor's nearest cache.
    for (int c = 0; c < 3; ++c) {
      if (c > 0 && inCurves[c] == inCurves[c - 1]) {
        in_[c] = in_[c - 1];
      } else {
        in_[c] = toLinear_[c];
        for (int v = 0; v < 256; ++v) {
          const float l = cmsEvalToneCurveFloat(inCurves[c], static_cast<float>(v) / 255.0f);
          toLinear_[c][v] = static_cast<std::int32_t>(std::lround(std::clamp(std::isfinite(l) ? l : 0.0f, 0.0f, 1.0f) * kSteps));
        }
      }
      if (c > 0 && outCurves[c] == outCurves[c - 1]) {
        out_[c] = out_[c - 1];
        continue;
      }
      out_[c] = fromLinear_[c];
      cmsToneCurve* reverse = cmsReverseToneCurve(outCurves[c]);
      if (!reverse) return false;
      for (int i = 0; i <= kSteps; ++i) {
        const float e = cmsEvalToneCurveFloat(reverse, static_cast<float>(i) / kSteps);
        fromLinear_[c][i] = static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(e) ? e : 0.0f, 0.0f, 1.0f) * 255));
      }
      cmsFreeToneCurve(reverse);
    }
    return true;
  }

  // Rows of blue-green-red pixels, in place.
  void Convert(std::uint8_t* p, int width) const {
    for (int x = 0; x < width; ++x, p += 3) {
      const std::int32_t r = in_[0][p[2]], g = in_[1][p[1]], b = in_[2][p[0]];
      std::uint8_t out[3];
      for (int c = 0; c < 3; ++c) {
        std::int32_t v = (matrix_[c][0] * r + matrix_[c][1] * g + matrix_[c][2] * b + kOne / 2) >> kShift;
        v = v < 0 ? 0 : v > kSteps ? kSteps : v;
        out[c] = out_[c][v];
      }
      p[0] = out[2];
      p[1] = out[1];
      p[2] = out[0];
    }
  }

 private:
  // Steps of the linear light the output curves are tabulated at: a step
  // is under one level of an sRGB display near black, where its curve is
  // steepest.
  static constexpr int kSteps = 8191;
  // The matrix in fixed point: three products of a coefficient up to
  // kLargestCoefficient and a linear value up to kSteps fit 32 bits.
  static constexpr int kShift = 13;
  static constexpr std::int32_t kOne = 1 << kShift;
  static constexpr double kLargestCoefficient = 4.0;

  // The colorants (columns: red, green, blue) and curves of a profile that
  // has nothing but those for the way it is used.
  static bool Read(cmsHPROFILE h, int usedAs, double m[3][3], cmsToneCurve* curves[3]) {
    if (!cmsIsMatrixShaper(h) || cmsIsCLUT(h, INTENT_PERCEPTUAL, usedAs)) return false;
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
      const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, colorants[c]));
      curves[c] = static_cast<cmsToneCurve*>(cmsReadTag(h, trcs[c]));
      if (!xyz || !curves[c]) return false;
      m[0][c] = xyz->X;
      m[1][c] = xyz->Y;
      m[2][c] = xyz->Z;
    }
    return true;
  }

  static bool Invert(const double m[3][3], double out[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
        out[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
      }
    return true;
  }

  std::int32_t toLinear_[3][256];
  const std::int32_t* in_[3];
  std::int32_t matrix_[3][3];
  std::uint8_t fromLinear_[3][kSteps + 1];
  const std::uint8_t* out_[3];
};

// The tables of the last two profiles that made them: the photos of one
// camera or editor carry one profile, and a show converts to one display.
class TablesOfLastProfiles {
 public:
  std::shared_ptr<const MatrixShaper> Find(const std::vector<std::uint8_t>& source,
                                           const std::vector<std::uint8_t>& target) {
    if (source.empty()) return nullptr;
    const std::lock_guard<std::mutex> hold(mutex_);
    return tables_ && source == source_ && target == target_ ? tables_ : nullptr;
  }
  void Keep(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& target,
            std::shared_ptr<const MatrixShaper> tables) {
    const std::lock_guard<std::mutex> hold(mutex_);
    source_ = source;
    target_ = target;
    tables_ = std::move(tables);
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint8_t> source_, target_;
  std::shared_ptr<const MatrixShaper> tables_;
};

// Never destroyed: a worker may still convert while the process ends.
TablesOfLastProfiles& LastTables() {
  static auto* last = new TablesOfLastProfiles;
  return *last;
}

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
  const int w = bitmap.Width(), h = bitmap.Height();
  auto convert = [&](const MatrixShaper& tables) {
    for (int y = 0; y < h; ++y) {
      if (y % kRowsAtOnce == 0) StopIfCancelled(cancel, "colour conversion");
      tables.Convert(bitmap.Row(y), w);
    }
    return true;
  };
  if (auto tables = LastTables().Find(source.iccProfile, target.displayProfile)) return convert(*tables);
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
  if (auto tables = std::make_shared<MatrixShaper>(); tables->Build(in.h, out.h)) {
    if (!source.iccProfile.empty()) LastTables().Keep(source.iccProfile, target.displayProfile, tables);
    return convert(*tables);
  }
  const Transform t{cmsCreateTransformTHR(ctx.c, in.h, TYPE_BGR_8, out.h, TYPE_BGR_8, INTENT_PERCEPTUAL, 0)};
  if (!t.h) return false;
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
