#include "graphics/ViewSampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "graphics/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(IMAGESAVER_CPU_FEATURES)
#include <immintrin.h>
#endif

namespace imagesaver {
namespace {

// Where each destination column samples: the byte offset of its left
// source pixel within the row span the column range reads, and the weight
// (0..63, in 64ths: a column's two weights, summing to 64, fit signed
// bytes) of the pixel to its right.
struct TColumns {
  std::vector<std::int32_t> offset;
  std::vector<std::uint8_t> weight;
  int first = 0, last = 0;  // source pixels first..last are read
};

std::int64_t Fixed(double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); }

// The source position of destination pixel i's centre, 16.16, held within
// [0, size - 1].
struct TAxis {
  std::int64_t start, step, limit;
  std::int64_t At(int i) const { return std::clamp<std::int64_t>(start + step * i, 0, limit); }
};

TAxis AxisOf(double origin, double extent, int count, int size) {
  const double scale = extent / count;
  return TAxis{Fixed(origin + 0.5 * scale - 0.5), Fixed(scale), std::int64_t{size - 1} << 16};
}

TColumns ColumnsOf(const TAxis& axis, int count, int size) {
  TColumns c;
  c.offset.resize(static_cast<std::size_t>(count));
  c.weight.resize(static_cast<std::size_t>(count));
  c.first = static_cast<int>(axis.At(0) >> 16);
  c.last = static_cast<int>(axis.At(count - 1) >> 16);
  if (c.first > c.last) std::swap(c.first, c.last);
  for (int i = 0; i < count; ++i) {
    const std::int64_t p = axis.At(i);
    const int x = static_cast<int>(p >> 16);
    c.offset[static_cast<std::size_t>(i)] = (x - c.first) * 3;
    c.weight[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x + 1 < size ? (p >> 10) & 0x3F : 0);
  }
  return c;
}

// mix[k] = (a[k] * (256 - w) + b[k] * w + 128) / 256 for n bytes.
void MixRowsReference(std::uint8_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const int v = 256 - w;
  for (std::size_t k = 0; k < n; ++k) mix[k] = static_cast<std::uint8_t>((a[k] * v + b[k] * w + 128) >> 8);
}

#if defined(__SSE2__)
void MixRowsSse2(std::uint8_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)), wb = _mm_set1_epi16(static_cast<short>(w));
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    // At most 255 * 256 + 128: an unsigned 16-bit sum.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                                    round),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                                    round),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + k), _mm_packus_epi16(lo, hi));
  }
  MixRowsReference(mix + k, a + k, b + k, w, n - k);
}
#endif

#if defined(IMAGESAVER_AVX2_PATHS)
// a (256 - w) + b w = 128 (a + b) + (a - b)(128 - w): with 128 - w a signed
// byte (w from 1 to 255) the second term is one multiply-add of byte pairs,
// and the whole, at most 255 * 256 + 128, an unsigned 16-bit sum.
// next, where not null, is the source row the following rows read first:
// asked for as this one goes, each line as far along as this one's reads.
__attribute__((target("avx2"))) void MixRowsAvx2(std::uint8_t* mix, const std::uint8_t* a, const std::uint8_t* b,
                                                 int w, std::size_t n, const std::uint8_t* next) {
  if (w == 0) {
    if (next)
      for (std::size_t k = 0; k < n; k += 64) __builtin_prefetch(next + k);
    std::memcpy(mix, a, n);
    return;
  }
  const std::int8_t c = static_cast<std::int8_t>(128 - w);
  const __m256i weights = _mm256_set1_epi16(static_cast<short>(static_cast<std::uint8_t>(c) |
                                                               (static_cast<std::uint8_t>(-c) << 8)));
  const __m256i ones = _mm256_set1_epi8(1), round = _mm256_set1_epi16(128);
  std::size_t k = 0;
  for (; k + 32 <= n; k += 32) {
    if (next) __builtin_prefetch(next + k);
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
    const __m256i lo = _mm256_unpacklo_epi8(va, vb), hi = _mm256_unpackhi_epi8(va, vb);
    const __m256i sumLo = _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(_mm256_maddubs_epi16(lo, ones), 7),
                                                            _mm256_maddubs_epi16(lo, weights)),
                                           round);
    const __m256i sumHi = _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(_mm256_maddubs_epi16(hi, ones), 7),
                                                            _mm256_maddubs_epi16(hi, weights)),
                                           round);
    // The unpacking and the packing both work within each 16-byte half, so
    // the bytes come back in their own order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mix + k),
                        _mm256_packus_epi16(_mm256_srli_epi16(sumLo, 8), _mm256_srli_epi16(sumHi, 8)));
  }
  MixRowsReference(mix + k, a + k, b + k, w, n - k);
}
#endif

void MixColumnsReference(std::uint8_t* d, const std::uint8_t* mix, const TColumns& c, int from, int count) {
  for (int i = from; i < count; ++i) {
    const std::uint8_t* a = mix + c.offset[static_cast<std::size_t>(i)];
    const std::uint32_t wb = c.weight[static_cast<std::size_t>(i)], wa = 64 - wb;
    std::uint8_t* o = d + static_cast<std::size_t>(i) * 3;
    o[0] = static_cast<std::uint8_t>((a[0] * wa + a[3] * wb + 32) >> 6);
    o[1] = static_cast<std::uint8_t>((a[1] * wa + a[4] * wb + 32) >> 6);
    o[2] = static_cast<std::uint8_t>((a[2] * wa + a[5] * wb + 32) >> 6);
  }
}

// Each column's weights as 16-bit lanes: the left pixel's three channels,
// the right pixel's three, and two lanes of nothing.
// Read unaligned: the 32-bit Windows heap promises only 8-byte alignment.
struct TLanes {
  std::int16_t v[8];
};
std::vector<TLanes> ColumnWeights(const TColumns& c) {
  std::vector<TLanes> w(c.weight.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::int16_t b = c.weight[i], a = static_cast<std::int16_t>(64 - b);
    w[i] = TLanes{{a, a, a, b, b, b, 0, 0}};
  }
  return w;
}

#if defined(__SSE2__)
inline __m128i Lanes(const TLanes& l) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.v)); }

// One column: its two source pixels as 16-bit lanes (from 8 bytes), weighted;
// the sums land in the lowest three lanes, rounded to bytes' range.
inline __m128i Column(__m128i pixels16, __m128i weights) {
  const __m128i m = _mm_mullo_epi16(pixels16, weights);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 6)), _mm_set1_epi16(32)), 6);
}

// Four columns at a time. Each group writes 14 bytes, two past its own 12,
// which the next group (or the columns after) write again: a group runs
// only while a column follows it.
int MixColumnsSse2(std::uint8_t* d, const std::uint8_t* mix, const TColumns& c, const std::vector<TLanes>& w,
                   int count, int from = 0) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i three = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
  const std::int32_t* off = c.offset.data();
  int i = from;
  for (; i + 5 <= count; i += 4) {
    const __m128i q01 =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + off[i])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + off[i + 1])));
    const __m128i q23 =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + off[i + 2])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + off[i + 3])));
    const __m128i p0 = _mm_and_si128(Column(_mm_unpacklo_epi8(q01, zero), Lanes(w[i])), three);
    const __m128i p1 = _mm_and_si128(Column(_mm_unpackhi_epi8(q01, zero), Lanes(w[i + 1])), three);
    const __m128i p2 = _mm_and_si128(Column(_mm_unpacklo_epi8(q23, zero), Lanes(w[i + 2])), three);
    const __m128i p3 = _mm_and_si128(Column(_mm_unpackhi_epi8(q23, zero), Lanes(w[i + 3])), three);
    const __m128i bytes =
        _mm_packus_epi16(_mm_or_si128(p0, _mm_slli_si128(p1, 6)), _mm_or_si128(p2, _mm_slli_si128(p3, 6)));
    std::uint8_t* o = d + static_cast<std::size_t>(i) * 3;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 6), _mm_srli_si128(bytes, 8));
  }
  return i;
}
#endif

// The weights of eight columns as the AVX2 path multiplies them: signed
// byte pairs (left, right) for each channel, columns i, i+1 | i+4, i+5 in
// the first vector and i+2, i+3 | i+6, i+7 in the second.
std::vector<std::uint8_t> PairedWeights(const TColumns& c) {
  const std::size_t groups = c.weight.size() / 8;
  std::vector<std::uint8_t> w(groups * 64, 0);
  static constexpr int kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  for (std::size_t g = 0; g < groups; ++g)
    for (int k = 0; k < 8; ++k) {
      const std::uint8_t b = c.weight[g * 8 + static_cast<std::size_t>(kOrder[k])];
      const std::uint8_t a = static_cast<std::uint8_t>(64 - b);
      std::uint8_t* slot = w.data() + g * 64 + static_cast<std::size_t>(k) * 8;
      for (int ch = 0; ch < 3; ++ch) {
        slot[ch * 2] = a;
        slot[ch * 2 + 1] = b;
      }
    }
  return w;
}

// For each group of eight columns, where each pair of neighbouring columns
// (i, i + 1) reads within 16 bytes of the mixed row from column i's left
// pixel on (as in any view shrunk less than about threefold), the byte
// shuffles that put both columns' pixels channel by channel side by side
// from one 16-byte load at column i: laid out as the AVX2 path's pairs
// (0 and 2, then 1 and 3). A group with a pair further apart has no
// shuffles (its flag is 0) and takes the pixels one column at a time.
struct TPairMasks {
  std::vector<std::uint8_t> shuffle, near;
};
TPairMasks PairMasks(const TColumns& c) {
  const std::size_t groups = c.weight.size() / 8;
  TPairMasks m;
  m.shuffle.assign(groups * 64, 0);
  m.near.assign(groups, 1);
  static constexpr int kSlot[4] = {0, 2, 1, 3};  // pair p goes to slot kSlot[p]
  for (std::size_t g = 0; g < groups; ++g)
    for (int pair = 0; pair < 4; ++pair) {
      const std::size_t i = g * 8 + static_cast<std::size_t>(pair) * 2;
      const std::int32_t apart = c.offset[i + 1] - c.offset[i];
      if (apart < 0 || apart > 10) {
        m.near[g] = 0;
        continue;
      }
      std::uint8_t* slot = m.shuffle.data() + g * 64 + static_cast<std::size_t>(kSlot[pair]) * 16;
      static constexpr std::uint8_t kLeftRight[6] = {0, 3, 1, 4, 2, 5};
      for (int k = 0; k < 6; ++k) {
        slot[k] = kLeftRight[k];
        slot[8 + k] = static_cast<std::uint8_t>(apart + kLeftRight[k]);
      }
      slot[6] = slot[7] = slot[14] = slot[15] = 0x80;
    }
  return m;
}

#if defined(IMAGESAVER_CPU_FEATURES)
// Four columns at a time, twice, from the AVX2 path's table: the multiply-add
// of byte pairs without the 32-byte registers.
__attribute__((target("ssse3"))) int MixColumnsSsse3(std::uint8_t* d, const std::uint8_t* mix, const TColumns& c,
                                                     const std::vector<std::uint8_t>& paired, int count) {
  const __m128i pairUp = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i round = _mm_set1_epi16(32);
  const std::int32_t* off = c.offset.data();
  auto pair = [mix](std::int32_t a, std::int32_t b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + b)));
  };
  int i = 0;
  for (; i + 10 <= count; i += 8) {
    const std::uint8_t* w = paired.data() + static_cast<std::size_t>(i / 8) * 64;
    for (int half = 0; half < 2; ++half) {
      const int at = i + half * 4;
      const __m128i w01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + half * 16));
      const __m128i w23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 32 + half * 16));
      const __m128i s01 = _mm_srli_epi16(
          _mm_add_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(pair(off[at], off[at + 1]), pairUp), w01), round), 6);
      const __m128i s23 = _mm_srli_epi16(
          _mm_add_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(pair(off[at + 2], off[at + 3]), pairUp), w23), round), 6);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + static_cast<std::size_t>(at) * 3),
                       _mm_shuffle_epi8(_mm_packus_epi16(s01, s23), squeeze));
    }
  }
  return i;
}
#endif

#if defined(IMAGESAVER_AVX2_PATHS)
__attribute__((target("avx2"))) inline __m128i Pair(const std::uint8_t* mix, std::int32_t a, std::int32_t b) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mix + b)));
}

// Eight columns at a time: each column's two source pixels (eight bytes
// from the mixed row) put channel by channel side by side, multiplied with
// their weights and summed in one step, rounded, and packed back to 3-byte
// pixels. Each group writes four bytes past its own 24, written again by
// what follows it: a group runs only while two columns follow it.
__attribute__((target("avx2"))) int MixColumnsAvx2(std::uint8_t* d, const std::uint8_t* mix, const TColumns& c,
                                                   const std::vector<std::uint8_t>& paired, const TPairMasks& masks,
                                                   int count) {
  const __m256i pairUp = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1,  //
                                          0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i round = _mm256_set1_epi16(32);
  const std::int32_t* off = c.offset.data();
  int i = 0;
  for (; i + 10 <= count; i += 8) {
    const std::size_t g = static_cast<std::size_t>(i / 8);
    const std::uint8_t* w = paired.data() + g * 64;
    __m256i p01, p23;
    if (masks.near[g]) {
      // One load for each pair of columns.
      const std::uint8_t* shuffle = masks.shuffle.data() + g * 64;
      const __m256i q01 = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + off[i]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + off[i + 4])), 1);
      const __m256i q23 = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + off[i + 2]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + off[i + 6])), 1);
      p01 = _mm256_shuffle_epi8(q01, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffle)));
      p23 = _mm256_shuffle_epi8(q23, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffle + 32)));
    } else {
      const __m256i q01 = _mm256_inserti128_si256(_mm256_castsi128_si256(Pair(mix, off[i], off[i + 1])),
                                                  Pair(mix, off[i + 4], off[i + 5]), 1);
      const __m256i q23 = _mm256_inserti128_si256(_mm256_castsi128_si256(Pair(mix, off[i + 2], off[i + 3])),
                                                  Pair(mix, off[i + 6], off[i + 7]), 1);
      p01 = _mm256_shuffle_epi8(q01, pairUp);
      p23 = _mm256_shuffle_epi8(q23, pairUp);
    }
    const __m256i w01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i w23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32));
    // At most 255 * 64 + 32: within a signed 16-bit sum.
    const __m256i s01 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(p01, w01), round), 6);
    const __m256i s23 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(p23, w23), round), 6);
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(s01, s23), squeeze);
    std::uint8_t* o = d + static_cast<std::size_t>(i) * 3;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm256_extracti128_si256(bytes, 1));
  }
  return i;
}
#endif

}  // namespace

bool SamplerPathAvailable(TSamplerPath path) {
  switch (path) {
    case TSamplerPath::Best:
    case TSamplerPath::Reference:
      return true;
    case TSamplerPath::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case TSamplerPath::Ssse3:
#if defined(IMAGESAVER_CPU_FEATURES)
      return HasSsse3();
#else
      return false;
#endif
    case TSamplerPath::Avx2:
#if defined(IMAGESAVER_AVX2_PATHS)
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

void SampleView(TBitmap& dst, const Rect& to, const TBitmap& src, const TView& view, TSamplerPath path) {
  const Rect clip = to.Intersect(dst.Bounds());
  if (clip.IsEmpty() || src.Empty() || to.IsEmpty() || view.width <= 0 || view.height <= 0) return;
  if (path == TSamplerPath::Best)
    path = SamplerPathAvailable(TSamplerPath::Avx2)    ? TSamplerPath::Avx2
           : SamplerPathAvailable(TSamplerPath::Ssse3) ? TSamplerPath::Ssse3
           : SamplerPathAvailable(TSamplerPath::Sse2)  ? TSamplerPath::Sse2
                                                       : TSamplerPath::Reference;
  if (!SamplerPathAvailable(path)) path = TSamplerPath::Reference;

  const int count = clip.Width();
  // Positions are those of the whole destination rectangle: a clipped part
  // samples exactly what it would unclipped.
  const TAxis ax = AxisOf(view.left, view.width, to.Width(), src.Width());
  const TAxis ay = AxisOf(view.top, view.height, to.Height(), src.Height());
  TAxis columnAxis = ax;
  columnAxis.start += ax.step * (clip.left - to.left);
  const TColumns columns = ColumnsOf(columnAxis, count, src.Width());
  // The span read, with the pixel right of the last column's.
  const int spanLast = std::min(columns.last + 1, src.Width() - 1);
  const std::size_t spanBytes = static_cast<std::size_t>(spanLast - columns.first + 1) * 3;
  // Room for a whole vector load past the last pixel.
  std::vector<std::uint8_t> mix(spanBytes + 3 + 16);
  const std::vector<TLanes> weights =
      path == TSamplerPath::Reference ? std::vector<TLanes>() : ColumnWeights(columns);
  const std::vector<std::uint8_t> paired =
      path == TSamplerPath::Avx2 || path == TSamplerPath::Ssse3 ? PairedWeights(columns) : std::vector<std::uint8_t>();
  const TPairMasks masks = path == TSamplerPath::Avx2 ? PairMasks(columns) : TPairMasks();

  for (int y = clip.top; y < clip.bottom; ++y) {
    const std::int64_t p = ay.At(y - to.top);
    const int sy = static_cast<int>(p >> 16);
    const int w = sy + 1 < src.Height() ? static_cast<int>((p >> 8) & 0xFF) : 0;
    const std::uint8_t* a = src.Row(sy) + static_cast<std::size_t>(columns.first) * 3;
    const std::uint8_t* b = src.Row(std::min(sy + 1, src.Height() - 1)) + static_cast<std::size_t>(columns.first) * 3;
    // The source row the next rows will read first, asked for while this
    // one is drawn: the reads of a new row otherwise wait on memory.
    [[maybe_unused]] const std::uint8_t* next =
        sy + 2 < src.Height() ? src.Row(sy + 2) + static_cast<std::size_t>(columns.first) * 3 : nullptr;
#if defined(__GNUC__)
    if (next && path != TSamplerPath::Avx2)
      for (std::size_t k = 0; k < spanBytes; k += 64) __builtin_prefetch(next + k);
#endif
    switch (path) {
#if defined(IMAGESAVER_AVX2_PATHS)
      case TSamplerPath::Avx2:
        MixRowsAvx2(mix.data(), a, b, w, spanBytes, next);
        break;
#endif
#if defined(__SSE2__)
      case TSamplerPath::Sse2:
        MixRowsSse2(mix.data(), a, b, w, spanBytes);
        break;
#endif
      default:
        MixRowsReference(mix.data(), a, b, w, spanBytes);
        break;
    }
    // The pixel after the span stands for itself: its weight is 0.
    std::memcpy(mix.data() + spanBytes, mix.data() + spanBytes - 3, 3);
    std::uint8_t* d = dst.Row(y) + static_cast<std::size_t>(clip.left) * 3;
    int done = 0;
#if defined(IMAGESAVER_AVX2_PATHS)
    if (path == TSamplerPath::Avx2) done = MixColumnsAvx2(d, mix.data(), columns, paired, masks, count);
#endif
#if defined(IMAGESAVER_CPU_FEATURES)
    if (path == TSamplerPath::Ssse3) done = MixColumnsSsse3(d, mix.data(), columns, paired, count);
#endif
#if defined(__SSE2__)
    if (path != TSamplerPath::Reference) done = MixColumnsSse2(d, mix.data(), columns, weights, count, done);
#endif
    MixColumnsReference(d, mix.data(), columns, done, count);
  }
}

}  // namespace imagesaver
