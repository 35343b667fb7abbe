#include "Daskelscreen/PixelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imagesaver {

void MirroredBandCopy(TBitmap& canvas, Rect d, const TBitmap& source, Rect s, bool mirrorLeftRight,
                      bool mirrorTopBottom) {
  s = s.Intersect(source.Bounds());
  if (s.IsEmpty() || d.IsEmpty()) return;
  d = ClampCoords(d);
  // A negative extent draws backwards from its origin, covering the pixels
  // (origin + extent, origin]; starting one pixel inside the far end keeps
  // the band exactly on d, the rectangle that reaches the screen.
  int x = d.left, w = d.Width(), y = d.top, h = d.Height();
  if (mirrorLeftRight) { x = d.right - 1; w = -w; }
  if (mirrorTopBottom) { y = d.bottom - 1; h = -h; }
  StretchCopy(canvas, x, y, w, h, source, s.left, s.top, s.Width(), s.Height());
}

namespace {

// a / 100 for 0 <= a <= 25500, as a multiply and a shift: 41944 / 2^22 is
// above 1/100 by less than the smallest fraction a/100 can have below an integer.
constexpr unsigned kDiv100Mul = 41944;
constexpr unsigned kDiv100Shift = 22;
constexpr unsigned Div100(unsigned a) { return (a * kDiv100Mul) >> kDiv100Shift; }

constexpr bool Div100Exact() {
  for (unsigned a = 0; a <= 255u * 100u; ++a)
    if (Div100(a) != a / 100) return false;
  return true;
}
static_assert(Div100Exact());

void CrossFadeRow(std::uint8_t* f, const std::uint8_t* in, std::size_t n, unsigned keep,
                  unsigned take) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i t = _mm_set1_epi16(static_cast<short>(take));
  const __m128i m = _mm_set1_epi16(static_cast<short>(kDiv100Mul));
  auto blend = [&](__m128i a, __m128i b) {
    // mulhi gives (x * m) >> 16; the remaining 6 bits make the shift 22.
    const __m128i qa = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(a, k), m), kDiv100Shift - 16);
    const __m128i qb = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(b, t), m), kDiv100Shift - 16);
    return _mm_add_epi16(qa, qb);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = blend(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = blend(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i)
    f[i] = static_cast<std::uint8_t>(Div100(f[i] * keep) + Div100(in[i] * take));
}

}  // namespace

void CrossFade(TBitmap& frame, const TBitmap& incoming, int p) {
  p = std::clamp(p, 0, 100);
  const int w = std::min(frame.Width(), incoming.Width());
  const int h = std::min(frame.Height(), incoming.Height());
  if (w <= 0 || h <= 0) return;
  const std::size_t n = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    CrossFadeRow(frame.Row(y), incoming.Row(y), n, static_cast<unsigned>(100 - p),
                 static_cast<unsigned>(p));
}

double RotateInAngle(int p) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return static_cast<double>(static_cast<long double>(100 - p) * kPi / 200.0f);
}

namespace {

// One row of the rotation. Along a row only dx changes, so the terms in dy
// are formed once; every pixel still gets the same extended-precision
// products and sums as the plain formula, and so the same rounding.
struct RotationRow {
  long double cosT, sinT, dySin, dyCos;
  int cx, cy;
  long SourceX(int x) const {
    return cx + std::lrint(static_cast<long double>(x - cx) * cosT - dySin);
  }
  long SourceY(int x) const {
    return cy + std::lrint(static_cast<long double>(x - cx) * sinT + dyCos);
  }
};

// The first x in [lo, hi) with f(x) >= limit, for a non-decreasing f; hi if none.
template <typename F>
int FirstAtLeast(int lo, int hi, long limit, F f) {
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (f(mid) >= limit) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace

void RotateIn(TBitmap& frame, const TBitmap& incoming, int cx, int cy, double theta) {
  const int w = std::min(frame.Width(), incoming.Width());
  const int h = std::min(frame.Height(), incoming.Height());
  if (w <= 0 || h <= 0) return;
  const long double t = theta;
  RotationRow r{std::cos(t), std::sin(t), 0, 0, cx, cy};
  // With 0 <= theta <= pi/2 both sine and cosine are non-negative, so along a
  // row the source column and row never decrease, and the pixels whose source
  // lies on the picture form one run: find its ends and touch nothing else.
  const bool monotonic = r.cosT >= 0 && r.sinT >= 0;
  for (int y = 0; y < h; ++y) {
    const long double dy = static_cast<long double>(y) - cy;
    r.dySin = dy * r.sinT;
    r.dyCos = dy * r.cosT;
    int first = 0, last = w;
    if (monotonic) {
      auto sx = [&](int x) { return r.SourceX(x); };
      auto sy = [&](int x) { return r.SourceY(x); };
      first = std::max(FirstAtLeast(0, w, 0, sx), FirstAtLeast(0, w, 0, sy));
      last = std::min(FirstAtLeast(first, w, w, sx), FirstAtLeast(first, w, h, sy));
    }
    std::uint8_t* out = frame.Row(y);
    for (int x = first; x < last; ++x) {
      const long sx = r.SourceX(x), sy = r.SourceY(x);
      if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
      std::memcpy(out + x * 3, incoming.Row(static_cast<int>(sy)) + sx * 3, 3);
    }
  }
}

}  // namespace imagesaver
