#include "graphics/ViewSampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "graphics/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(IMAGESAVER_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace imagesaver {
namespace {

// Where each destination column samples: the byte offset of its left
// source pixel within the row span the column range reads, and the weight
// (0..256) of the pixel to its right.
struct TColumns {
  std::vector<std::int32_t> offset;
  std::vector<std::uint16_t> weight;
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
    c.weight[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(x + 1 < size ? (p >> 8) & 0xFF : 0);
  }
  return c;
}

// mix[k] = a[k] * (256 - w) + b[k] * w for n bytes; at most 65280, exact.
void MixRowsReference(std::uint16_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const int v = 256 - w;
  for (std::size_t k = 0; k < n; ++k) mix[k] = static_cast<std::uint16_t>(a[k] * v + b[k] * w);
}

#if defined(__SSE2__)
void MixRowsSse2(std::uint16_t* mix, const std::uint8_t* a, const std::uint8_t* b, int w, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)), wb = _mm_set1_epi16(static_cast<short>(w));
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + k), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + k + 8), hi);
  }
  MixRowsReference(mix + k, a + k, b + k, w, n - k);
}
#endif

#if defined(IMAGESAVER_AVX2_PATHS)
__attribute__((target("avx2"))) void MixRowsAvx2(std::uint16_t* mix, const std::uint8_t* a, const std::uint8_t* b,
                                                 int w, std::size_t n) {
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - w)), wb = _mm256_set1_epi16(static_cast<short>(w));
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i va = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)));
    const __m256i vb = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mix + k),
                        _mm256_add_epi16(_mm256_mullo_epi16(va, wa), _mm256_mullo_epi16(vb, wb)));
  }
  MixRowsReference(mix + k, a + k, b + k, w, n - k);
}

// Eight destination pixels at a time: the two mixed source pixels of each
// gathered as 32-bit pairs, weighted, rounded and packed back to bytes.
__attribute__((target("avx2"))) int MixColumnsAvx2(std::uint8_t* d, const std::uint16_t* mix, const TColumns& c,
                                                   int count) {
  int i = 0;
  const __m256i half = _mm256_set1_epi32(1 << 15);
  const __m256i full = _mm256_set1_epi32(256);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  alignas(32) std::uint8_t out[32];
  for (; i + 8 <= count; i += 8) {
    const __m256i off = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.offset.data() + i));
    const __m256i wb = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.weight.data() + i)));
    const __m256i wa = _mm256_sub_epi32(full, wb);
    __m256i ch[3];
    for (int k = 0; k < 3; ++k) {
      // Channel k of the left pixel and of the right one, three values on.
      const __m256i left = _mm256_i32gather_epi32(reinterpret_cast<const int*>(mix + k), off, 2);
      const __m256i right = _mm256_i32gather_epi32(reinterpret_cast<const int*>(mix + k + 3), off, 2);
      const __m256i a = _mm256_and_si256(left, low16), b = _mm256_and_si256(right, low16);
      ch[k] = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, wa), _mm256_mullo_epi32(b, wb)), half), 16);
    }
    // B, G, R of eight pixels, one 32-bit lane each: interleave as bytes.
    const __m256i bytes = _mm256_or_si256(
        ch[0], _mm256_or_si256(_mm256_slli_epi32(ch[1], 8), _mm256_slli_epi32(ch[2], 16)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), bytes);
    for (int p = 0; p < 8; ++p) std::memcpy(d + static_cast<std::size_t>(i + p) * 3, out + p * 4, 3);
  }
  return i;
}
#endif

void MixColumnsReference(std::uint8_t* d, const std::uint16_t* mix, const TColumns& c, int from, int count) {
  for (int i = from; i < count; ++i) {
    const std::uint16_t* a = mix + c.offset[static_cast<std::size_t>(i)];
    const std::uint32_t wb = c.weight[static_cast<std::size_t>(i)], wa = 256 - wb;
    std::uint8_t* o = d + static_cast<std::size_t>(i) * 3;
    o[0] = static_cast<std::uint8_t>((a[0] * wa + a[3] * wb + 32768) >> 16);
    o[1] = static_cast<std::uint8_t>((a[1] * wa + a[4] * wb + 32768) >> 16);
    o[2] = static_cast<std::uint8_t>((a[2] * wa + a[5] * wb + 32768) >> 16);
  }
}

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
    path = SamplerPathAvailable(TSamplerPath::Avx2)   ? TSamplerPath::Avx2
           : SamplerPathAvailable(TSamplerPath::Sse2) ? TSamplerPath::Sse2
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
  std::vector<std::uint16_t> mix(spanBytes + 3 + 16);

  for (int y = clip.top; y < clip.bottom; ++y) {
    const std::int64_t p = ay.At(y - to.top);
    const int sy = static_cast<int>(p >> 16);
    const int w = sy + 1 < src.Height() ? static_cast<int>((p >> 8) & 0xFF) : 0;
    const std::uint8_t* a = src.Row(sy) + static_cast<std::size_t>(columns.first) * 3;
    const std::uint8_t* b = src.Row(std::min(sy + 1, src.Height() - 1)) + static_cast<std::size_t>(columns.first) * 3;
    switch (path) {
#if defined(IMAGESAVER_AVX2_PATHS)
      case TSamplerPath::Avx2:
        MixRowsAvx2(mix.data(), a, b, w, spanBytes);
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
    std::memcpy(mix.data() + spanBytes, mix.data() + spanBytes - 3, 3 * sizeof(std::uint16_t));
    std::uint8_t* d = dst.Row(y) + static_cast<std::size_t>(clip.left) * 3;
    int done = 0;
#if defined(IMAGESAVER_AVX2_PATHS)
    if (path == TSamplerPath::Avx2) done = MixColumnsAvx2(d, mix.data(), columns, count);
#endif
    MixColumnsReference(d, mix.data(), columns, done, count);
  }
}

}  // namespace imagesaver
