// Copying pixels through a region.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/CpuFeatures.h"
#include "graphics/Region.h"
#include "graphics/SpanCopy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// A 32-byte select is chosen at run time where the processor has it.
#if defined(IMAGESAVER_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace imagesaver {

void CopyThroughRegion(TBitmap& dst, const TBitmap& src, const TRegion& region) {
  const Rect limit = dst.Bounds().Intersect(src.Bounds());
  if (limit.IsEmpty()) return;
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(region.Raw()), &count);
  // Band by band, and inside a band row by row across all its boxes, so the
  // copy walks both bitmaps in memory order.
  for (int first = 0; first < count;) {
    int last = first + 1;
    while (last < count && boxes[last].y1 == boxes[first].y1) ++last;
    const int top = std::max(boxes[first].y1, limit.top), bottom = std::min(boxes[first].y2, limit.bottom);
    for (int y = top; y < bottom; ++y) {
      std::uint8_t* d = dst.Row(y);
      const std::uint8_t* s = src.Row(y);
      for (int k = first; k < last; ++k) {
        const int l = std::max(boxes[k].x1, limit.left), r = std::min(boxes[k].x2, limit.right);
        if (l < r)
          CopySpan(d + static_cast<std::size_t>(l) * 3, s + static_cast<std::size_t>(l) * 3,
                   static_cast<std::size_t>(r - l) * 3);
      }
    }
    first = last;
  }
}

namespace {

// Sets n bytes at d to 0xFF. The short runs of a mask (a strip five pixels
// wide is fifteen bytes) go as overlapping fixed-size stores, not a call.
void FillOnes(std::uint8_t* d, std::size_t n) {
  constexpr std::uint64_t ones = ~std::uint64_t{0};
  if (n >= 8 && n <= 32) {
    std::memcpy(d, &ones, 8);
    if (n > 16) {
      std::memcpy(d + 8, &ones, 8);
      std::memcpy(d + n - 16, &ones, 8);
    }
    std::memcpy(d + n - 8, &ones, 8);
  } else {
    std::memset(d, 0xFF, n);
  }
}

#if defined(IMAGESAVER_AVX2_PATHS)
__attribute__((target("avx2"))) void SelectBytesWide(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b,
                                                    const std::uint8_t* mask, std::size_t n) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(vb, va, m));
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((a[i] & mask[i]) | (b[i] & ~mask[i]));
}
#endif

// d[i] = mask[i] ? a[i] : b[i] for n bytes, where every mask byte is 0 or 0xFF.
void SelectBytes(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* mask,
                 std::size_t n) {
#if defined(IMAGESAVER_AVX2_PATHS)
  if (HasAvx2()) return SelectBytesWide(d, a, b, mask, n);
#endif
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(m, va), _mm_andnot_si128(m, vb)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m, va, vb;
    std::memcpy(&m, mask + i, 8);
    std::memcpy(&va, a + i, 8);
    std::memcpy(&vb, b + i, 8);
    const std::uint64_t v = (va & m) | (vb & ~m);
    std::memcpy(d + i, &v, 8);
  }
  for (; i < n; ++i) d[i] = static_cast<std::uint8_t>((a[i] & mask[i]) | (b[i] & ~mask[i]));
}

}  // namespace

void ComposeThroughRegion(TBitmap& dst, const TBitmap& outside, const TBitmap& inside, const TRegion& region) {
  constexpr int kSpansPerRow = 24;
  const int W = dst.Width(), H = dst.Height();
  if (outside.Width() != W || outside.Height() != H || inside.Width() != W || inside.Height() != H ||
      &dst == &outside || &dst == &inside) {
    Draw(dst, 0, 0, outside);
    CopyThroughRegion(dst, inside, region);
    return;
  }
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(region.Raw()), &count);
  const auto copy = [](std::uint8_t* d, const std::uint8_t* s, int from, int to) {
    if (from < to)
      CopySpan(d + static_cast<std::size_t>(from) * 3, s + static_cast<std::size_t>(from) * 3,
               static_cast<std::size_t>(to - from) * 3);
  };
  const std::size_t rowBytes = static_cast<std::size_t>(W) * 3;
  int y = 0;  // rows above y are done
  for (int first = 0; first < count && y < H;) {
    int last = first + 1;
    while (last < count && boxes[last].y1 == boxes[first].y1) ++last;
    const int top = std::clamp(boxes[first].y1, y, H), bottom = std::min(boxes[first].y2, H);
    for (; y < top; ++y) std::memcpy(dst.Row(y), outside.Row(y), rowBytes);
    if (last - first > kSpansPerRow && bottom > y) {
      // A band of many narrow boxes (blinds, sparkles) goes as a byte mask,
      // made once for the band and applied to whole rows.
      thread_local std::vector<std::uint8_t> mask;
      mask.assign(rowBytes, 0);
      for (int k = first; k < last; ++k) {
        const int l = std::clamp(boxes[k].x1, 0, W), r = std::clamp(boxes[k].x2, l, W);
        FillOnes(mask.data() + static_cast<std::size_t>(l) * 3, static_cast<std::size_t>(r - l) * 3);
      }
      for (; y < bottom; ++y) SelectBytes(dst.Row(y), inside.Row(y), outside.Row(y), mask.data(), rowBytes);
    }
    for (; y < bottom; ++y) {
      std::uint8_t* d = dst.Row(y);
      const std::uint8_t* out = outside.Row(y);
      const std::uint8_t* in = inside.Row(y);
      int x = 0;  // pixels left of x are done
      for (int k = first; k < last; ++k) {
        const int l = std::clamp(boxes[k].x1, x, W), r = std::clamp(boxes[k].x2, l, W);
        copy(d, out, x, l);
        copy(d, in, l, r);
        x = r;
      }
      copy(d, out, x, W);
    }
    first = last;
  }
  for (; y < H; ++y) std::memcpy(dst.Row(y), outside.Row(y), rowBytes);
}

}  // namespace imagesaver
