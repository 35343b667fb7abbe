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

// mix[k] = (a[k] * (128 - w) + b[k] * w + 64) / 128 for n bytes.
void MixRowsReference(std::uint8_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const int v = 128 - w;
  for (std::size_t k = 0; k < n; ++k) mix[k] = static_cast<std::uint8_t>((a[k] * v + b[k] * w + 64) >> 7);
}

#if defined(__SSE2__)
void MixRowsSse2(std::uint8_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(64);
  const __m128i wa = _mm_set1_epi16(static_cast<short>(128 - w)), wb = _mm_set1_epi16(static_cast<short>(w));
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    // At most 255 * 128 + 64: within a 16-bit sum.
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                                    round),
                                      7);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                                    round),
                                      7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + k), _mm_packus_epi16(lo, hi));
  }
  MixRowsReference(mix + k, a + k, b + k, w, n - k);
}
#endif

#if defined(IMAGESAVER_AVX2_PATHS)
// With w from 1 to 127, both weights are signed bytes: each pair of bytes
// from the two rows is one multiply-add, at most 255 * 128, and times 256
// with rounding, shifted down by 15, it is rounded and shifted down by 7.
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
  const __m256i weights = _mm256_set1_epi16(static_cast<short>((128 - w) | (w << 8)));
  const __m256i round = _mm256_set1_epi16(256);
  std::size_t k = 0;
  for (; k + 32 <= n; k += 32) {
    if (next) __builtin_prefetch(next + k);
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
    const __m256i lo = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights), round);
    const __m256i hi = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights), round);
    // The unpacking and the packing both work within each 16-byte half, so
    // the bytes come back in their own order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mix + k), _mm256_packus_epi16(lo, hi));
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

// The weights of eight columns, group g, as the AVX2 path multiplies them:
// signed byte pairs (left, right) for each channel, columns i, i+1 | i+4,
// i+5 in the first 32 bytes and i+2, i+3 | i+6, i+7 in the second.
void PairWeightsOf(const TColumns& c, std::size_t g, std::uint8_t* slots) {
  static constexpr int kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  std::memset(slots, 0, 64);
  for (int k = 0; k < 8; ++k) {
    const std::uint8_t b = c.weight[g * 8 + static_cast<std::size_t>(kOrder[k])];
    const std::uint8_t a = static_cast<std::uint8_t>(64 - b);
    std::uint8_t* slot = slots + static_cast<std::size_t>(k) * 8;
    for (int ch = 0; ch < 3; ++ch) {
      slot[ch * 2] = a;
      slot[ch * 2 + 1] = b;
    }
  }
}
std::vector<std::uint8_t> PairedWeights(const TColumns& c) {
  const std::size_t groups = c.weight.size() / 8;
  std::vector<std::uint8_t> w(groups * 64);
  for (std::size_t g = 0; g < groups; ++g) PairWeightsOf(c, g, w.data() + g * 64);
  return w;
}

// The AVX2 path's plan of each group of eight columns: its weights, as
// PairWeightsOf lays them out, and where it reads. Where each pair of
// neighbouring columns (i, i + 1) reads within 16 bytes of the mixed row
// from column i's left pixel on (as in any view shrunk less than about
// threefold), one 16-byte load at column i serves both: at holds the loads'
// offsets, for columns i, i + 4, i + 2 and i + 6 (the pairs laid out as the
// path multiplies them), and shuffle the byte offsets, in kPairShuffles, of
// the two byte shuffles that put each pair's pixels channel by channel side
// by side. A group with a pair further apart is far: it takes its pixels
// one column at a time.
struct alignas(32) TPairGroup {
  std::uint8_t weights[64];
  std::uint32_t at[4];
  std::uint16_t shuffle[2];
};
// Neighbouring groups that are all near or all far, up to group end.
struct TGroupRun {
  std::size_t end;
  bool near;
};
struct TPairPlan {
  std::vector<TPairGroup> groups;
  std::vector<TGroupRun> runs;
};

// The byte shuffle for two pairs of columns, one in each 16-byte half, whose
// right column lies lowApart and highApart pixels (0 to 3) from its left:
// 16 of them, 32 bytes each, at (lowApart * 4 + highApart) * 32.
struct TPairShuffles {
  std::uint8_t bytes[16 * 32];
};
constexpr TPairShuffles MakePairShuffles() {
  TPairShuffles t{};
  constexpr std::uint8_t kLeftRight[6] = {0, 3, 1, 4, 2, 5};
  for (int lowApart = 0; lowApart < 4; ++lowApart)
    for (int highApart = 0; highApart < 4; ++highApart)
      for (int half = 0; half < 2; ++half) {
        const int apart = (half == 0 ? lowApart : highApart) * 3;
        std::uint8_t* slot = t.bytes + (lowApart * 4 + highApart) * 32 + half * 16;
        for (int k = 0; k < 6; ++k) {
          slot[k] = kLeftRight[k];
          slot[8 + k] = static_cast<std::uint8_t>(apart + kLeftRight[k]);
        }
        slot[6] = slot[7] = slot[14] = slot[15] = 0x80;
      }
  return t;
}
constexpr TPairShuffles kPairShuffles = MakePairShuffles();

// The groups the AVX2 path draws: as many as run with three columns after
// them (its last store writes eight bytes past the group's 24).
std::size_t Avx2Groups(int count) { return count >= 11 ? static_cast<std::size_t>(count - 11) / 8 + 1 : 0; }

TPairPlan PairPlan(const TColumns& c) {
  TPairPlan plan;
  const std::size_t groups = Avx2Groups(static_cast<int>(c.offset.size()));
  plan.groups.resize(groups);
  for (std::size_t g = 0; g < groups; ++g) {
    const std::int32_t* off = c.offset.data() + g * 8;
    std::int32_t apart[4];
    bool near = true;
    for (int pair = 0; pair < 4; ++pair) {
      const std::int32_t bytes = off[pair * 2 + 1] - off[pair * 2];
      apart[pair] = bytes / 3;
      near = near && bytes >= 0 && bytes <= 9;
    }
    TPairGroup& p = plan.groups[g];
    PairWeightsOf(c, g, p.weights);
    // Offsets within the row's span: never negative.
    p.at[0] = static_cast<std::uint32_t>(off[0]);
    p.at[1] = static_cast<std::uint32_t>(off[4]);
    p.at[2] = static_cast<std::uint32_t>(off[2]);
    p.at[3] = static_cast<std::uint32_t>(off[6]);
    // Pairs 0 and 2 go in the first vector, 1 and 3 in the second.
    p.shuffle[0] = near ? static_cast<std::uint16_t>((apart[0] * 4 + apart[2]) * 32) : 0;
    p.shuffle[1] = near ? static_cast<std::uint16_t>((apart[1] * 4 + apart[3]) * 32) : 0;
    if (plan.runs.empty() || plan.runs.back().near != near) plan.runs.push_back(TGroupRun{g, near});
    plan.runs.back().end = g + 1;
  }
  return plan;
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

__attribute__((target("avx2"))) inline __m256i Halves(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Eight columns, their pixels paired up (columns 0, 1 | 4, 5 in p01 and
// 2, 3 | 6, 7 in p23): multiplied with their weights and summed in one step,
// rounded, and packed back to 3-byte pixels, stored with eight bytes past
// the group's 24 that what follows it writes again.
__attribute__((target("avx2"))) inline void StoreColumns(std::uint8_t* o, __m256i p01, __m256i p23,
                                                         const std::uint8_t* w) {
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  // The two halves' twelve bytes each, side by side.
  const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  // Times 512 with rounding, then shifted down by 15: rounded and shifted
  // down by 6, on the multipliers rather than the shuffle units. Each sum is
  // at most 255 * 64: within a signed 16-bit one.
  const __m256i round = _mm256_set1_epi16(512);
  const __m256i s01 =
      _mm256_mulhrs_epi16(_mm256_maddubs_epi16(p01, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))), round);
  const __m256i s23 = _mm256_mulhrs_epi16(
      _mm256_maddubs_epi16(p23, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32))), round);
  const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(s01, s23), squeeze);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permutevar8x32_epi32(bytes, together));
}

// Eight columns at a time: each column's two source pixels (eight bytes
// from the mixed row) put channel by channel side by side, then mixed.
__attribute__((target("avx2"))) int MixColumnsAvx2(std::uint8_t* d, const std::uint8_t* mix, const TColumns& c,
                                                   const TPairPlan& plan) {
  const __m256i pairUp = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1,  //
                                          0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const std::uint8_t* shuffles = kPairShuffles.bytes;
  const TPairGroup* group = plan.groups.data();
  std::size_t g = 0;
  for (const TGroupRun& run : plan.runs) {
    const std::size_t end = run.end;
    if (run.near)
      for (; g < end; ++g, ++group) {
        // Two offsets in each load, and both shuffles in one.
        std::uint64_t at01, at23;
        std::uint32_t shuffle;
        std::memcpy(&at01, group->at, 8);
        std::memcpy(&at23, group->at + 2, 8);
        std::memcpy(&shuffle, group->shuffle, 4);
        const __m256i q01 = Halves(mix + static_cast<std::uint32_t>(at01), mix + static_cast<std::size_t>(at01 >> 32));
        const __m256i q23 = Halves(mix + static_cast<std::uint32_t>(at23), mix + static_cast<std::size_t>(at23 >> 32));
        const __m256i s01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles + (shuffle & 0xFFFF)));
        const __m256i s23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shuffles + (shuffle >> 16)));
        StoreColumns(d + g * 24, _mm256_shuffle_epi8(q01, s01), _mm256_shuffle_epi8(q23, s23), group->weights);
      }
    else
      for (; g < end; ++g, ++group) {
        const std::int32_t* off = c.offset.data() + g * 8;
        const __m256i q01 = _mm256_inserti128_si256(_mm256_castsi128_si256(Pair(mix, off[0], off[1])),
                                                    Pair(mix, off[4], off[5]), 1);
        const __m256i q23 = _mm256_inserti128_si256(_mm256_castsi128_si256(Pair(mix, off[2], off[3])),
                                                    Pair(mix, off[6], off[7]), 1);
        StoreColumns(d + g * 24, _mm256_shuffle_epi8(q01, pairUp), _mm256_shuffle_epi8(q23, pairUp), group->weights);
      }
  }
  return static_cast<int>(g * 8);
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
  // Room for a whole vector load past the last pixel, and to start on a
  // cache line: the row mix's stores then never straddle two.
  std::vector<std::uint8_t> mixRoom(spanBytes + 3 + 16 + 63);
  std::uint8_t* const mix =
      mixRoom.data() + (64 - reinterpret_cast<std::uintptr_t>(mixRoom.data()) % 64) % 64;
  const std::vector<TLanes> weights =
      path == TSamplerPath::Reference ? std::vector<TLanes>() : ColumnWeights(columns);
  const std::vector<std::uint8_t> paired =
      path == TSamplerPath::Ssse3 ? PairedWeights(columns) : std::vector<std::uint8_t>();
  const TPairPlan plan = path == TSamplerPath::Avx2 ? PairPlan(columns) : TPairPlan();

  for (int y = clip.top; y < clip.bottom; ++y) {
    const std::int64_t p = ay.At(y - to.top);
    const int sy = static_cast<int>(p >> 16);
    const int w = sy + 1 < src.Height() ? static_cast<int>((p >> 9) & 0x7F) : 0;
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
        MixRowsAvx2(mix, a, b, w, spanBytes, next);
        break;
#endif
#if defined(__SSE2__)
      case TSamplerPath::Sse2:
      case TSamplerPath::Ssse3:
        MixRowsSse2(mix, a, b, w, spanBytes);
        break;
#endif
      default:
        MixRowsReference(mix, a, b, w, spanBytes);
        break;
    }
    // The pixel after the span stands for itself: its weight is 0.
    std::memcpy(mix + spanBytes, mix + spanBytes - 3, 3);
    std::uint8_t* d = dst.Row(y) + static_cast<std::size_t>(clip.left) * 3;
    int done = 0;
#if defined(IMAGESAVER_AVX2_PATHS)
    if (path == TSamplerPath::Avx2) done = MixColumnsAvx2(d, mix, columns, plan);
#endif
#if defined(IMAGESAVER_CPU_FEATURES)
    if (path == TSamplerPath::Ssse3) done = MixColumnsSsse3(d, mix, columns, paired, count);
#endif
#if defined(__SSE2__)
    if (path != TSamplerPath::Reference) done = MixColumnsSse2(d, mix, columns, weights, count, done);
#endif
    MixColumnsReference(d, mix, columns, done, count);
  }
}

}  // namespace imagesaver
