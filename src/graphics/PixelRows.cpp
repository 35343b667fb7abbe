#include "graphics/PixelRows.h"

#include <cstddef>

#include "graphics/CpuFeatures.h"

#if defined(IMAGESAVER_CPU_FEATURES)
#include <immintrin.h>
#endif

namespace imagesaver {
namespace {

void WidenRowPlain(std::uint8_t* o, const std::uint8_t* s, int count) {
  for (int x = 0; x < count; ++x, s += 3, o += 4) {
    o[0] = s[0];
    o[1] = s[1];
    o[2] = s[2];
    o[3] = 0xFF;
  }
}

#if defined(IMAGESAVER_CPU_FEATURES)
// Sixteen pixels a step: four 16-byte loads, twelve bytes apart, each
// spread to four pixels. Each load reads four bytes past its twelve, so a
// step runs only while at least two pixels follow it.
__attribute__((target("ssse3"))) int WidenRowSsse3(std::uint8_t* o, const std::uint8_t* s, int count) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 18 <= count; x += 16, s += 48, o += 64)
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k * 16), _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
    }
  return x;
}
#endif

}  // namespace

void WidenRow(std::uint8_t* bgrx, const std::uint8_t* bgr, int count) {
  int done = 0;
#if defined(IMAGESAVER_CPU_FEATURES)
  if (HasSsse3()) done = WidenRowSsse3(bgrx, bgr, count);
#endif
  WidenRowPlain(bgrx + static_cast<std::size_t>(done) * 4, bgr + static_cast<std::size_t>(done) * 3, count - done);
}

}  // namespace imagesaver
