#include "Daskelscreen/PixelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(IMAGESAVER_AVX2_PATHS)
#include <immintrin.h>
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

// f = out * keep + in * take, byte by byte; f may be out itself.
void CrossFadeRow(std::uint8_t* f, const std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned keepM,
                  unsigned takeM) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(keepM));
  const __m128i t = _mm_set1_epi16(static_cast<short>(takeM));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(a, zero), k),
                                     _mm_mulhi_epu16(_mm_unpacklo_epi8(b, zero), t));
    const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(a, zero), k),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(b, zero), t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) f[i] = static_cast<std::uint8_t>(Scale(out[i], keepM) + Scale(in[i], takeM));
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
    else CrossFadeRow(frame.Row(y), frame.Row(y), incoming.Row(y), n, Multiplier(100 - p), Multiplier(p));
  }
}

void CrossFade(TBitmap& frame, const TBitmap& outgoing, const TBitmap& incoming, int p) {
  const int w = frame.Width(), h = frame.Height();
  if (outgoing.Width() != w || outgoing.Height() != h || incoming.Width() != w || incoming.Height() != h ||
      &frame == &incoming) {
    Draw(frame, 0, 0, outgoing);
    CrossFade(frame, incoming, p);
    return;
  }
  p = std::clamp(p, 0, 100);
  const std::size_t n = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    if (p == 0) std::memcpy(frame.Row(y), outgoing.Row(y), n);
    else if (p == 100) std::memcpy(frame.Row(y), incoming.Row(y), n);
    else CrossFadeRow(frame.Row(y), outgoing.Row(y), incoming.Row(y), n, Multiplier(100 - p), Multiplier(p));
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
constexpr int kTile = 256;
static_assert(kChunk % kTile == 0, "a tile lies within one chunk");
constexpr int kBand = 32;
// How many rows ahead the source is asked for (see CopyInteriorRun).
constexpr std::int64_t kAhead = 16;
constexpr std::int64_t kOne = std::int64_t{1} << 32;
constexpr std::uint32_t kNearHalf = 2 * kChunk;

std::int64_t Fixed(long double v) { return std::llrint(v * static_cast<long double>(kOne)); }

// The first x in [from, to) where the monotone test holds, else to.
template <class Test>
int FirstOf(int from, int to, const Test& holds) {
  while (from < to) {
    const int mid = from + (to - from) / 2;
    if (holds(mid)) to = mid;
    else from = mid + 1;
  }
  return from;
}

bool NearHalf(std::int64_t biased) {
  return static_cast<std::uint32_t>(static_cast<std::uint32_t>(biased) + kNearHalf) < 2 * kNearHalf;
}

struct RowPlan {
  RotationRow r;
  int first, last;
};

// What every anchor column of every row starts from, row after row: the
// walk's values there, biased by a half, and the run of its chunk whose
// source lies at least a pixel inside the picture.
struct AnchorPlan {
  std::int64_t u, v;
  int runFrom, runTo;
};

// Copies n pixels of one row run whose every source pixel lies at least one
// pixel inside the picture, so each can be read and written as four bytes
// (the fourth lands on the next pixel, which is written next) except the
// last. u and v are the walk's values at the run's first pixel, relative to
// the pivot, which lies pivot bytes into source. exact(k) gives the offset of
// pixel k's source from the pivot by the plain formula, for values near a
// half.
#if defined(IMAGESAVER_AVX2_PATHS)
// Eight pixels at a time, for the processors that have AVX2: the lanes of
// the four-pixel walk below, twice as wide. (A gather instruction fetching
// the eight source pixels measured slower than eight plain loads.) Returns
// how many pixels it copied, a multiple of eight.
template <class Exact>
__attribute__((target("avx2"))) int CopyInteriorAvx2(std::uint8_t* o, int n, std::int64_t u, std::int64_t v,
                                                     std::int64_t stepU, std::int64_t stepV, const std::uint8_t* source,
                                                     std::ptrdiff_t pivot, std::ptrdiff_t stride, std::ptrdiff_t ahead,
                                                     const Exact& exact) {
  alignas(32) std::int32_t lanes[3][8];
  for (int j = 0; j < 8; ++j) {
    const std::int64_t uj = u + j * stepU, vj = v + j * stepV;
    lanes[0][j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(uj) ^ 0x80000000u);
    lanes[1][j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(vj) ^ 0x80000000u);
    lanes[2][j] = static_cast<std::int32_t>(pivot + (vj >> 32) * stride + (uj >> 32) * 3);
  }
  __m256i lowU = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[0]));
  __m256i lowV = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[1]));
  __m256i offset = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[2]));
  const std::int64_t eightU = 8 * stepU, eightV = 8 * stepV;
  const __m256i stepLowU = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(eightU)));
  const __m256i stepLowV = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(eightV)));
  const __m256i stepOffset = _mm256_set1_epi32(static_cast<std::int32_t>((eightV >> 32) * stride + (eightU >> 32) * 3));
  const __m256i column = _mm256_set1_epi32(3), row = _mm256_set1_epi32(static_cast<std::int32_t>(stride));
  const __m256i nearBias = _mm256_set1_epi32(static_cast<std::int32_t>(kNearHalf));
  const __m256i nearLimit = _mm256_set1_epi32(static_cast<std::int32_t>(0x80000000u + 2 * kNearHalf));
  int k = 0;
  for (; k + 8 < n; k += 8) {
    const __m256i near = _mm256_or_si256(_mm256_cmpgt_epi32(nearLimit, _mm256_add_epi32(lowU, nearBias)),
                                         _mm256_cmpgt_epi32(nearLimit, _mm256_add_epi32(lowV, nearBias)));
    __m256i at = offset;
    if (const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(near))) [[unlikely]] {
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), at);
      for (int j = 0; j < 8; ++j)
        if (mask & (1u << (4 * j))) lanes[2][j] = static_cast<std::int32_t>(pivot + exact(k + j));
      at = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[2]));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), at);
    __builtin_prefetch(source + lanes[2][0] + ahead);
    __builtin_prefetch(source + lanes[2][7] + ahead);
    for (int j = 0; j < 8; ++j) std::memcpy(o + 3 * (k + j), source + lanes[2][j], 4);
    const __m256i nextU = _mm256_add_epi32(lowU, stepLowU), nextV = _mm256_add_epi32(lowV, stepLowV);
    offset = _mm256_add_epi32(offset, stepOffset);
    offset = _mm256_add_epi32(offset, _mm256_and_si256(_mm256_cmpgt_epi32(lowU, nextU), column));
    offset = _mm256_add_epi32(offset, _mm256_and_si256(_mm256_cmpgt_epi32(lowV, nextV), row));
    lowU = nextU;
    lowV = nextV;
  }
  return k;
}
#endif

template <class Exact>
void CopyInteriorRun(std::uint8_t* o, int n, std::int64_t u, std::int64_t v, std::int64_t stepU, std::int64_t stepV,
                     const std::uint8_t* source, std::ptrdiff_t pivot, std::ptrdiff_t stride, bool offsetsFit32,
                     const Exact& exact) {
  int k = 0;
  // Consecutive frame rows walk the source rows down a diagonal that no
  // hardware prefetcher follows: each step asks for what the frame row
  // kAhead below will read at this column.
  [[maybe_unused]] const std::ptrdiff_t ahead =
      static_cast<std::ptrdiff_t>((kAhead * stepU) >> 32) * stride - static_cast<std::ptrdiff_t>((kAhead * stepV) >> 32) * 3;
#if defined(IMAGESAVER_AVX2_PATHS)
  if (offsetsFit32 && n >= 16 && HasAvx2()) {
    k = CopyInteriorAvx2(o, n, u, v, stepU, stepV, source, pivot, stride, ahead, exact);
    u += k * stepU;
    v += k * stepV;
  }
#endif
#if defined(__SSE2__)
  // Four pixels at a time. Each lane keeps the low 32 bits of its u and v
  // (with the sign bit flipped, so a signed compare sees an unsigned wrap)
  // and its source offset; a wrap of the low bits carries one column or one
  // row into the offset.
  if (offsetsFit32 && n - k > 4) {
    const int start = k;
    alignas(16) std::int32_t lanes[3][4];
    for (int j = 0; j < 4; ++j) {
      const std::int64_t uj = u + j * stepU, vj = v + j * stepV;
      lanes[0][j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(uj) ^ 0x80000000u);
      lanes[1][j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(vj) ^ 0x80000000u);
      lanes[2][j] = static_cast<std::int32_t>(pivot + (vj >> 32) * stride + (uj >> 32) * 3);
    }
    __m128i lowU = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[0]));
    __m128i lowV = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[1]));
    __m128i offset = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[2]));
    const std::int64_t fourU = 4 * stepU, fourV = 4 * stepV;
    const __m128i stepLowU = _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(fourU)));
    const __m128i stepLowV = _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(fourV)));
    const __m128i stepOffset = _mm_set1_epi32(static_cast<std::int32_t>((fourV >> 32) * stride + (fourU >> 32) * 3));
    const __m128i column = _mm_set1_epi32(3), row = _mm_set1_epi32(static_cast<std::int32_t>(stride));
    const __m128i nearBias = _mm_set1_epi32(static_cast<std::int32_t>(kNearHalf));
    const __m128i nearLimit = _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u + 2 * kNearHalf));
    for (; k + 4 < n; k += 4) {
      const __m128i near = _mm_or_si128(_mm_cmpgt_epi32(nearLimit, _mm_add_epi32(lowU, nearBias)),
                                        _mm_cmpgt_epi32(nearLimit, _mm_add_epi32(lowV, nearBias)));
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), offset);
      if (const int mask = _mm_movemask_epi8(near)) [[unlikely]] {
        for (int j = 0; j < 4; ++j)
          if (mask & (1 << (4 * j))) lanes[2][j] = static_cast<std::int32_t>(pivot + exact(k + j));
      }
      __builtin_prefetch(source + lanes[2][0] + ahead);
      for (int j = 0; j < 4; ++j) std::memcpy(o + 3 * (k + j), source + lanes[2][j], 4);
      const __m128i nextU = _mm_add_epi32(lowU, stepLowU), nextV = _mm_add_epi32(lowV, stepLowV);
      offset = _mm_add_epi32(offset, stepOffset);
      offset = _mm_add_epi32(offset, _mm_and_si128(_mm_cmpgt_epi32(lowU, nextU), column));
      offset = _mm_add_epi32(offset, _mm_and_si128(_mm_cmpgt_epi32(lowV, nextV), row));
      lowU = nextU;
      lowV = nextV;
    }
    u += (k - start) * stepU;
    v += (k - start) * stepV;
  }
#endif
  for (; k < n; ++k, u += stepU, v += stepV) {
    const std::ptrdiff_t at = NearHalf(u) || NearHalf(v)
                                  ? exact(k)
                                  : static_cast<std::ptrdiff_t>(v >> 32) * stride + static_cast<std::ptrdiff_t>(u >> 32) * 3;
    const std::uint8_t* in = source + (pivot + at);
    if (k + 1 < n) std::memcpy(o + 3 * k, in, 4);
    else { o[3 * k] = in[0]; o[3 * k + 1] = in[1]; o[3 * k + 2] = in[2]; }
  }
}

}  // namespace

void RotateIn(TBitmap& frame, const TBitmap& incoming, int cx, int cy, double theta) {
  RotateIn(frame, nullptr, incoming, cx, cy, theta);
}

void RotateIn(TBitmap& frame, const TBitmap* outgoing, const TBitmap& incoming, int cx, int cy, double theta) {
  if (outgoing && (outgoing->Width() != frame.Width() || outgoing->Height() != frame.Height() ||
                   incoming.Width() != frame.Width() || incoming.Height() != frame.Height() || &frame == &incoming ||
                   &frame == outgoing)) {
    if (&frame != outgoing) Draw(frame, 0, 0, *outgoing);
    outgoing = nullptr;
  }
  const int w = std::min(frame.Width(), incoming.Width());
  const int h = std::min(frame.Height(), incoming.Height());
  if (w <= 0 || h <= 0) return;
  const long double t = theta;
  const long double cosT = std::cos(t), sinT = std::sin(t);
  const std::int64_t stepU = Fixed(cosT), stepV = Fixed(sinT);
  const bool monotonic = cosT >= 0 && sinT >= 0;
  const std::uint8_t* const source = incoming.Bits();
  const std::ptrdiff_t stride = incoming.Stride();
  const std::ptrdiff_t pivot = static_cast<std::ptrdiff_t>(cy) * stride + static_cast<std::ptrdiff_t>(cx) * 3;
  // Offsets into the picture fit 32 bits for any picture under 2 GB.
  const bool offsetsFit32 = static_cast<std::int64_t>(stride) * (h + 2) < (std::int64_t{1} << 31);
  const int anchors = (w + kChunk - 1) / kChunk;
  std::vector<RowPlan> plan(static_cast<std::size_t>(h));
  std::vector<AnchorPlan> anchorPlan(static_cast<std::size_t>(h) * static_cast<std::size_t>(anchors));
  const auto anchorAt = [&](int y, int k) -> AnchorPlan& {
    return anchorPlan[static_cast<std::size_t>(y) * static_cast<std::size_t>(anchors) + static_cast<std::size_t>(k)];
  };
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
    for (int k = row.first / kChunk; k * kChunk < row.last; ++k) {
      AnchorPlan& anchor = anchorAt(y, k);
      anchor.u = Fixed(row.r.U(k * kChunk)) + kOne / 2;
      anchor.v = Fixed(row.r.V(k * kChunk)) + kOne / 2;
      if (!monotonic) continue;
      // Along the chunk neither u nor v falls, so the pixels whose source
      // lies at least a pixel inside the picture form one run, found by
      // bisection; every block of the chunk takes its share of it.
      const auto uAt = [&](int x) { return anchor.u + (x - k * kChunk) * stepU; };
      const auto vAt = [&](int x) { return anchor.v + (x - k * kChunk) * stepV; };
      const int from = std::max(row.first, k * kChunk), to = std::min(row.last, (k + 1) * kChunk);
      anchor.runFrom = FirstOf(from, to, [&](int x) { return cx + (uAt(x) >> 32) >= 1 && cy + (vAt(x) >> 32) >= 1; });
      anchor.runTo = FirstOf(anchor.runFrom, to,
                             [&](int x) { return cx + (uAt(x) >> 32) + 2 > w || cy + (vAt(x) >> 32) + 2 > h; });
    }
  }
  // Drawing from the outgoing picture, the runs of a row that no source
  // can reach take it first, whole; single pixels at the picture's edges
  // take it below, as they are found.
  if (outgoing) {
    for (int y = 0; y < h; ++y) {
      const RowPlan& row = plan[static_cast<std::size_t>(y)];
      const int a = std::clamp(row.first, 0, w), b = std::clamp(row.last, a, w);
      std::uint8_t* out = frame.Row(y);
      const std::uint8_t* in = outgoing->Row(y);
      std::memcpy(out, in, static_cast<std::size_t>(a) * 3);
      std::memcpy(out + b * 3, in + b * 3, static_cast<std::size_t>(w - b) * 3);
    }
  }
  for (int band = 0; band < h; band += kBand) {
    for (int tile = 0; tile < w; tile += kTile) {
      for (int y = band; y < std::min(h, band + kBand); ++y) {
        const RowPlan& row = plan[static_cast<std::size_t>(y)];
        const int tileEnd = std::min(w, tile + kTile);
        const int from = std::max(row.first, tile), to = std::min(row.last, tileEnd);
        const auto keepOutgoing = [&](int x0, int x1) {
          if (outgoing && x0 < x1)
            std::memcpy(frame.Row(y) + x0 * 3, outgoing->Row(y) + x0 * 3, static_cast<std::size_t>(x1 - x0) * 3);
        };
        if (from >= to) continue;
        const AnchorPlan& anchor = anchorAt(y, from / kChunk);
        const std::int64_t offset = from % kChunk;
        const std::int64_t u0 = anchor.u + offset * stepU;
        const std::int64_t v0 = anchor.v + offset * stepV;
        const auto uAt = [&](int x) { return u0 + (x - from) * stepU; };
        const auto vAt = [&](int x) { return v0 + (x - from) * stepV; };
        std::uint8_t* out = frame.Row(y);
        const auto copyChecked = [&](int x, int end) {
          for (std::int64_t u = uAt(x), v = vAt(x); x < end; ++x, u += stepU, v += stepV) {
            long sx, sy;
            if (NearHalf(u) || NearHalf(v)) {
              sx = cx + std::lrint(row.r.U(x));
              sy = cy + std::lrint(row.r.V(x));
            } else {
              sx = cx + static_cast<long>(u >> 32);
              sy = cy + static_cast<long>(v >> 32);
            }
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
              keepOutgoing(x, x + 1);
              continue;
            }
            const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(sy) * stride + static_cast<std::ptrdiff_t>(sx) * 3;
            std::uint8_t* o = out + x * 3;
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
          }
        };
        if (!monotonic) {
          copyChecked(from, to);
          continue;
        }
        // A tile lies within one chunk: its share of the chunk's run.
        const int a = std::clamp(anchor.runFrom, from, to), b = std::clamp(anchor.runTo, a, to);
        copyChecked(from, a);
        if (a < b)
          CopyInteriorRun(out + a * 3, b - a, uAt(a), vAt(a), stepU, stepV, source, pivot, stride, offsetsFit32,
                          [&row, a, stride](int i) {
                            return static_cast<std::ptrdiff_t>(std::lrint(row.r.V(a + i))) * stride +
                                   static_cast<std::ptrdiff_t>(std::lrint(row.r.U(a + i))) * 3;
                          });
        copyChecked(b, to);
      }
    }
  }
}

}  // namespace imagesaver
