#include "Daskelscreen/PixelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

// f * k / 100 truncated, for bytes f and 0 <= k <= 99, as (f * M) >> 16 with
// M = ceil(k * 65536 / 100): M / 65536 exceeds k / 100 by less than
// 1 / 65536, and 255 of that stays below the 1 / 100 that separates a
// fraction of f * k / 100 from the next integer.
constexpr unsigned Multiplier(unsigned k) { return (k * 65536u + 99u) / 100u; }
constexpr unsigned Scale(unsigned f, unsigned m) { return (f * m) >> 16; }

constexpr bool ScaleExact() {
  for (unsigned k = 0; k < 100; ++k)
    for (unsigned f = 0; f < 256; ++f)
      if (Scale(f, Multiplier(k)) != f * k / 100) return false;
  return true;
}
static_assert(ScaleExact());

void CrossFadeRow(std::uint8_t* f, const std::uint8_t* in, std::size_t n, unsigned keepM, unsigned takeM) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(keepM));
  const __m128i t = _mm_set1_epi16(static_cast<short>(takeM));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(a, zero), k),
                                     _mm_mulhi_epu16(_mm_unpacklo_epi8(b, zero), t));
    const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(a, zero), k),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(b, zero), t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) f[i] = static_cast<std::uint8_t>(Scale(f[i], keepM) + Scale(in[i], takeM));
}

}  // namespace

void CrossFade(TBitmap& frame, const TBitmap& incoming, int p) {
  p = std::clamp(p, 0, 100);
  const int w = std::min(frame.Width(), incoming.Width());
  const int h = std::min(frame.Height(), incoming.Height());
  if (w <= 0 || h <= 0 || p == 0) return;
  const std::size_t n = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    if (p == 100) std::memcpy(frame.Row(y), incoming.Row(y), n);
    else CrossFadeRow(frame.Row(y), incoming.Row(y), n, Multiplier(100 - p), Multiplier(p));
  }
}

double RotateInAngle(int p) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  return static_cast<double>(static_cast<long double>(100 - p) * kPi / 200.0f);
}

namespace {

// Extended-precision evaluation of the rotation formula for one row. Along a
// row only dx changes, so the terms in dy are formed once; each pixel still
// gets the same products and sums as the plain formula.
struct RotationRow {
  long double cosT, sinT, dySin, dyCos;
  int cx, cy;
  long double U(int x) const { return static_cast<long double>(x - cx) * cosT - dySin; }
  long double V(int x) const { return static_cast<long double>(x - cx) * sinT + dyCos; }
};

// The columns x in [0, w) where a + b x (b >= 0) can round into [0, n),
// widened by a pixel on each side; exact checks follow per pixel.
void Candidates(double a, double b, int n, int w, int& first, int& last) {
  if (b < 1e-12) {
    if (a < -1.0 || a > n) last = first;
    return;
  }
  const double from = std::floor((-1.0 - a) / b) - 1, to = std::ceil((n - a) / b) + 2;
  first = std::max(first, static_cast<int>(std::clamp(from, -1.0, static_cast<double>(w))));
  last = std::min(last, static_cast<int>(std::clamp(to, -1.0, static_cast<double>(w))));
}

// Fixed point with 32 fractional bits, anchored at every kChunk-th column
// from the exact value, so a walk drifts by less than kChunk / 2 units; a
// value that close to a half goes through the exact rounding instead.
constexpr int kChunk = 4096;
// The frame is walked in blocks of kBand rows by kTile columns, so that
// both the rows written and the source rows read stay in cache.
constexpr int kTile = 128;
constexpr int kBand = 64;
constexpr std::int64_t kAhead = 8;
constexpr std::int64_t kOne = std::int64_t{1} << 32;
constexpr std::uint32_t kNearHalf = 2 * kChunk;

std::int64_t Fixed(long double v) { return std::llrint(v * static_cast<long double>(kOne)); }

bool NearHalf(std::int64_t biased) {
  return static_cast<std::uint32_t>(static_cast<std::uint32_t>(biased) + kNearHalf) < 2 * kNearHalf;
}

struct RowPlan {
  RotationRow r;
  int first, last;
  std::vector<std::int64_t> u, v;  // biased by a half at each anchor column
};

}  // namespace

void RotateIn(TBitmap& frame, const TBitmap& incoming, int cx, int cy, double theta) {
  const int w = std::min(frame.Width(), incoming.Width());
  const int h = std::min(frame.Height(), incoming.Height());
  if (w <= 0 || h <= 0) return;
  const long double t = theta;
  const long double cosT = std::cos(t), sinT = std::sin(t);
  const std::int64_t stepU = Fixed(cosT), stepV = Fixed(sinT);
  const bool monotonic = cosT >= 0 && sinT >= 0;
  // kAhead rows further down, dy grows by kAhead: u falls by kAhead sin and
  // v grows by kAhead cos.
  [[maybe_unused]] const std::int64_t aheadU = -kAhead * stepV, aheadV = kAhead * stepU;
  const int anchors = (w + kChunk - 1) / kChunk;
  std::vector<RowPlan> plan(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    RowPlan& row = plan[static_cast<std::size_t>(y)];
    const long double dy = static_cast<long double>(y) - cy;
    row.r = RotationRow{cosT, sinT, dy * sinT, dy * cosT, cx, cy};
    row.first = 0;
    row.last = w;
    if (monotonic) {
      // The source column and row are linear in x: only a run of the row can
      // find its source on the picture.
      Candidates(static_cast<double>(row.r.U(0)) + cx, static_cast<double>(cosT), w, w, row.first, row.last);
      Candidates(static_cast<double>(row.r.V(0)) + cy, static_cast<double>(sinT), h, w, row.first, row.last);
      row.first = std::max(row.first, 0);
    }
    if (row.first >= row.last) continue;
    row.u.resize(static_cast<std::size_t>(anchors));
    row.v.resize(static_cast<std::size_t>(anchors));
    for (int k = row.first / kChunk; k * kChunk < row.last; ++k) {
      row.u[static_cast<std::size_t>(k)] = Fixed(row.r.U(k * kChunk)) + kOne / 2;
      row.v[static_cast<std::size_t>(k)] = Fixed(row.r.V(k * kChunk)) + kOne / 2;
    }
  }
  for (int band = 0; band < h; band += kBand) {
    for (int tile = 0; tile < w; tile += kTile) {
      for (int y = band; y < std::min(h, band + kBand); ++y) {
        const RowPlan& row = plan[static_cast<std::size_t>(y)];
        const int from = std::max(row.first, tile), to = std::min(row.last, tile + kTile);
        if (from >= to) continue;
        const int k = from / kChunk;
        const std::int64_t offset = from - k * kChunk;
        std::int64_t u = row.u[static_cast<std::size_t>(k)] + offset * stepU;
        std::int64_t v = row.v[static_cast<std::size_t>(k)] + offset * stepV;
        std::uint8_t* out = frame.Row(y);
        const std::uint8_t* const source = incoming.Bits();
        const std::size_t stride = static_cast<std::size_t>(incoming.Stride());
        for (int x = from; x < to; ++x, u += stepU, v += stepV) {
#if defined(__GNUC__)
          // Consecutive frame rows walk the source rows down a diagonal that
          // no hardware prefetcher follows: ask for what the row kAhead
          // below will read at this column (where it lies on the picture).
          if ((x & 3) == 0) {
            const long ax = cx + static_cast<long>((u + aheadU) >> 32), ay = cy + static_cast<long>((v + aheadV) >> 32);
            if (ax >= 0 && ax < w && ay >= 0 && ay < h)
              __builtin_prefetch(source + static_cast<std::size_t>(ay) * stride + static_cast<std::size_t>(ax) * 3);
          }
#endif
          long sx, sy;
          if (NearHalf(u) || NearHalf(v)) {
            sx = cx + std::lrint(row.r.U(x));
            sy = cy + std::lrint(row.r.V(x));
          } else {
            sx = cx + static_cast<long>(u >> 32);
            sy = cy + static_cast<long>(v >> 32);
          }
          if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
          const std::uint8_t* in = source + static_cast<std::size_t>(sy) * stride + static_cast<std::size_t>(sx) * 3;
          std::uint8_t* o = out + x * 3;
          o[0] = in[0];
          o[1] = in[1];
          o[2] = in[2];
        }
      }
    }
  }
}

}  // namespace imagesaver
