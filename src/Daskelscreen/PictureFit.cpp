#include "Daskelscreen/PictureFit.h"

#include <algorithm>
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

TSize FitSize(int pw, int ph, const FitRequest& fit) {
  const int w = fit.width, h = fit.height;
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return {pw, ph};
  if (!fit.enlarge && pw <= w && ph <= h) return {pw, ph};
  // Compared and divided exactly: PW/W > PH/H  <=>  PW*H > PH*W.
  const std::int64_t PW = pw, PH = ph, W = w, H = h;
  if (PW * H > PH * W) return {w, static_cast<int>(std::max<std::int64_t>(1, PH * W / PW))};
  return {static_cast<int>(std::max<std::int64_t>(1, PW * H / PH)), h};
}

namespace {

// For every destination pixel along one axis, the source pixels it covers
// and their shares. In units of 1/dst source pixels, destination pixel d
// spans [d*src, (d+1)*src) and source pixel i spans [i*dst, (i+1)*dst).
struct Taps {
  std::vector<int> first, count, offset;
  std::vector<float> weight;
  int maxCount = 0;

  Taps(int src, int dst) : first(dst), count(dst), offset(dst) {
    const std::int64_t S = src, D = dst;
    for (int d = 0; d < dst; ++d) {
      const std::int64_t lo = d * S, hi = (d + 1) * S;
      const int i0 = static_cast<int>(lo / D);
      const int i1 = static_cast<int>(std::min<std::int64_t>((hi + D - 1) / D, S));
      first[d] = i0;
      count[d] = i1 - i0;
      offset[d] = static_cast<int>(weight.size());
      for (int i = i0; i < i1; ++i) {
        const std::int64_t a = std::max<std::int64_t>(lo, i * D);
        const std::int64_t b = std::min<std::int64_t>(hi, (i + 1) * D);
        weight.push_back(static_cast<float>(static_cast<double>(b - a) / static_cast<double>(S)));
      }
      maxCount = std::max(maxCount, i1 - i0);
    }
  }

  // Destination pixel x of a row of blue-green-red samples, in float.
  template <typename Sample>
  void Pixel(const Sample* row, int x, float& b, float& g, float& r) const {
    const Sample* p = row + static_cast<std::size_t>(first[x]) * 3;
    const float* w = weight.data() + offset[x];
    b = g = r = 0;
    for (int k = 0; k < count[x]; ++k, p += 3) {
      b += w[k] * p[0];
      g += w[k] * p[1];
      r += w[k] * p[2];
    }
  }
};

// A source row added into one or two destination rows with their shares;
// the first source row of a destination row sets its sums instead (the
// second destination row always starts with this source row). The same
// multiply and add per sample whatever the vector width, so every processor
// computes the same sums.
template <bool Two, bool SetFirst>
__attribute__((always_inline)) inline void AddShares(float* acc0, float w0, float* acc1, float w1,
                                                     const std::uint8_t* row, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const float v = static_cast<float>(row[i]);
    if constexpr (SetFirst) acc0[i] = w0 * v;
    else acc0[i] += w0 * v;
    if constexpr (Two) acc1[i] = w1 * v;
  }
}

template <bool Two, bool SetFirst>
void AddSharesPlain(float* acc0, float w0, float* acc1, float w1, const std::uint8_t* row, std::size_t n) {
  AddShares<Two, SetFirst>(acc0, w0, acc1, w1, row, n);
}

#if defined(IMAGESAVER_AVX2_PATHS)
template <bool Two, bool SetFirst>
__attribute__((target("avx2"))) void AddSharesWide(float* acc0, float w0, float* acc1, float w1,
                                                   const std::uint8_t* row, std::size_t n) {
  AddShares<Two, SetFirst>(acc0, w0, acc1, w1, row, n);
}
#endif

template <bool Two, bool SetFirst>
void AddRowShares(float* acc0, float w0, float* acc1, float w1, const std::uint8_t* row, std::size_t n) {
#if defined(IMAGESAVER_AVX2_PATHS)
  if (HasAvx2()) return AddSharesWide<Two, SetFirst>(acc0, w0, acc1, w1, row, n);
#endif
  AddSharesPlain<Two, SetFirst>(acc0, w0, acc1, w1, row, n);
}

// A row filtered across where no destination pixel covers more than three
// source pixels: a pixel's three channels, and one more that is never
// stored, in one vector of four: three loads, multiplies and adds a pixel,
// and no branch to mispredict.
__attribute__((always_inline)) inline void AcrossThreeBody(std::uint8_t* o, const float* in, const int* first,
                                                          const float* three, int w) {
  using F4 = float __attribute__((vector_size(16)));
  using I4 = int __attribute__((vector_size(16)));
  auto load = [](const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  for (int x = 0; x < w; ++x) {
    const float* p = in + static_cast<std::size_t>(first[x]) * 3;
    const float* k = three + 3 * x;
    const F4 v = k[0] * load(p) + k[1] * load(p + 3) + k[2] * load(p + 6) + 0.5f;
    I4 i = __builtin_convertvector(v, I4);
    i = i < 0 ? 0 : i;
    i = i > 255 ? 255 : i;
    o[3 * x] = static_cast<std::uint8_t>(i[0]);
    o[3 * x + 1] = static_cast<std::uint8_t>(i[1]);
    o[3 * x + 2] = static_cast<std::uint8_t>(i[2]);
  }
}

void AcrossThreePlain(std::uint8_t* o, const float* in, const int* first, const float* three, int w) {
  AcrossThreeBody(o, in, first, three, w);
}

#if defined(IMAGESAVER_AVX2_PATHS)
__attribute__((target("avx2"))) void AcrossThreeWide(std::uint8_t* o, const float* in, const int* first,
                                                     const float* three, int w) {
  AcrossThreeBody(o, in, first, three, w);
}
#endif

void AcrossThree(std::uint8_t* o, const float* in, const int* first, const float* three, int w) {
#if defined(IMAGESAVER_AVX2_PATHS)
  if (HasAvx2()) return AcrossThreeWide(o, in, first, three, w);
#endif
  AcrossThreePlain(o, in, first, three, w);
}

}  // namespace

TBitmap ResampleArea(const TBitmap& src, int width, int height, const std::atomic<bool>* cancel) {
  TBitmap dst(width, height);
  if (dst.Empty() || src.Empty()) return dst;
  if (width == src.Width() && height == src.Height()) return src;
  const Taps tx(src.Width(), width), ty(src.Height(), height);
  const std::size_t rowFloats = static_cast<std::size_t>(width) * 3;

  // Rows filtered across, kept in a ring: the source rows one destination
  // row needs are consecutive and only move forward.
  const int ring = ty.maxCount;
  std::vector<float> filtered(rowFloats * ring);
  std::vector<int> filteredRow(ring, -1);
  auto across = [&](int sy) -> const float* {
    float* out = filtered.data() + rowFloats * (sy % ring);
    if (filteredRow[sy % ring] == sy) return out;
    filteredRow[sy % ring] = sy;
    // Shrinking a long way, one destination row takes many source rows.
    StopIfCancelled(cancel, "picture fit");
    const std::uint8_t* s = src.Row(sy);
    for (int x = 0; x < width; ++x) tx.Pixel(s, x, out[x * 3], out[x * 3 + 1], out[x * 3 + 2]);
    return out;
  };

  std::vector<float> sum(rowFloats);
  for (int y = 0; y < height; ++y) {
    StopIfCancelled(cancel, "picture fit");
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* w = ty.weight.data() + ty.offset[y];
    for (int k = 0; k < ty.count[y]; ++k) {
      const float* row = across(ty.first[y] + k);
      const float wk = w[k];
      for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += wk * row[i];
    }
    std::uint8_t* d = dst.Row(y);
    for (std::size_t i = 0; i < rowFloats; ++i)
      d[i] = static_cast<std::uint8_t>(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
  }
  return dst;
}

struct TRowResampler::State {
  State(int sw, int sh, int w, int h)
      : srcH(sh), dstH(h), tx(sw, w), out(w, h), rowFloats(static_cast<std::size_t>(sw) * 3) {
    // Spare pixels past the end, always zero, for the three-tap loop.
    for (auto& a : acc) a.assign(rowFloats + 9, 0.0f);
    if (tx.maxCount <= 3) {
      three.assign(static_cast<std::size_t>(w) * 3, 0.0f);
      for (int x = 0; x < w; ++x)
        for (int i = 0; i < tx.count[x]; ++i) three[3 * x + i] = tx.weight[tx.offset[x] + i];
    }
  }
  // Destination row d spans [d*srcH, (d+1)*srcH) and source row i spans
  // [i*dstH, (i+1)*dstH), in units of 1/dstH source rows; shrinking, a
  // source row touches at most two destination rows.
  std::int64_t srcH, dstH;
  Taps tx;
  TBitmap out;
  std::size_t rowFloats;
  std::vector<float> acc[2];
  std::vector<float> three;  // three weights a destination pixel, when none needs more
  std::int64_t next = 0;     // the source row expected next

  // Filters destination row d across. Shrinking by less than half, a
  // destination pixel covers at most three source pixels: those take a
  // loop of three taps (the missing ones weighing nothing).
  void Across(int d) {
    const float* in = acc[d & 1].data();
    std::uint8_t* o = out.Row(d);
    const int w = out.Width();
    // The sums stay within 0..255 but for rounding.
    auto byte = [](float v) {
      const int i = static_cast<int>(v + 0.5f);
      return static_cast<std::uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
    };
    auto store = [&](int x, float b, float g, float r) {
      o[3 * x] = byte(b);
      o[3 * x + 1] = byte(g);
      o[3 * x + 2] = byte(r);
    };
    if (!three.empty()) {
      AcrossThree(o, in, tx.first.data(), three.data(), w);
    } else {
      for (int x = 0; x < w; ++x) {
        float b, g, r;
        tx.Pixel(in, x, b, g, r);
        store(x, b, g, r);
      }
    }
  }
};

TRowResampler::TRowResampler(int srcWidth, int srcHeight, int width, int height)
    : state_(std::make_unique<State>(srcWidth, srcHeight, width, height)) {}
TRowResampler::~TRowResampler() = default;

void TRowResampler::AddRow(const std::uint8_t* row) {
  State& s = *state_;
  if (s.next >= s.srcH) return;
  const std::int64_t lo = s.next * s.dstH, hi = lo + s.dstH;
  const std::int64_t first = lo / s.srcH, last = (hi - 1) / s.srcH;
  auto share = [&](std::int64_t d) {
    const std::int64_t a = std::max(lo, d * s.srcH), b = std::min(hi, (d + 1) * s.srcH);
    return static_cast<float>(static_cast<double>(b - a) / static_cast<double>(s.srcH));
  };
  float* acc0 = s.acc[first & 1].data();
  const float w0 = share(first);
  const bool startsFirst = lo == first * s.srcH;
  if (first == last) {
    if (startsFirst) AddRowShares<false, true>(acc0, w0, nullptr, 0.0f, row, s.rowFloats);
    else AddRowShares<false, false>(acc0, w0, nullptr, 0.0f, row, s.rowFloats);
  } else {
    // Shrinking, a row straddles at most two destination rows: both in one pass.
    float* acc1 = s.acc[last & 1].data();
    if (startsFirst) AddRowShares<true, true>(acc0, w0, acc1, share(last), row, s.rowFloats);
    else AddRowShares<true, false>(acc0, w0, acc1, share(last), row, s.rowFloats);
  }
  // A destination row is complete once the source row that ends it is in.
  for (std::int64_t d = first; d <= last; ++d)
    if (hi >= (d + 1) * s.srcH) s.Across(static_cast<int>(d));
  ++s.next;
}

TBitmap TRowResampler::Finish() { return std::move(state_->out); }

bool FitShrinks(int width, int height, const FitRequest* fit) {
  if (!fit) return false;
  const TSize target = FitSize(width, height, *fit);
  return target.cx <= width && target.cy <= height && (target.cx != width || target.cy != height);
}

TPictureRows::TPictureRows(int width, int height, const FitRequest* fit) {
  if (FitShrinks(width, height, fit)) {
    const TSize target = FitSize(width, height, *fit);
    resampler_ = std::make_unique<TRowResampler>(width, height, target.cx, target.cy);
    line_.resize(static_cast<std::size_t>(width) * 3);
  } else {
    bitmap_.SetSize(width, height);
  }
}

TBitmap ShrinkToFit(TBitmap picture, const FitRequest* fit, const std::atomic<bool>* cancel) {
  const int w = picture.Width(), h = picture.Height();
  if (!FitShrinks(w, h, fit)) return picture;
  TPictureRows rows(w, h, fit);
  for (int y = 0; y < h; ++y) {
    StopIfCancelled(cancel, "picture fit");
    std::memcpy(rows.Row(y), picture.Row(y), static_cast<std::size_t>(w) * 3);
    rows.Done(y);
  }
  return rows.Finish();
}

namespace {

// The size of a cell of the small copy, in screen pixels, and how many
// samples a cell takes from the picture along each axis: blurred as much
// as it is, the copy needs no more.
constexpr int kCell = 32;
constexpr int kSamples = 4;
// How much of the picture's brightness the fill keeps, in 256ths.
constexpr int kKeep = 112;

// One pass of a [1 2 1] filter along a line of n pixels, the ends repeated.
void Smooth(std::uint16_t* p, int n, std::size_t step, std::vector<std::uint16_t>& line) {
  line.resize(static_cast<std::size_t>(n) * 3);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) line[static_cast<std::size_t>(i) * 3 + c] = p[i * step + c];
  for (int i = 0; i < n; ++i) {
    const int a = std::max(i - 1, 0), b = std::min(i + 1, n - 1);
    for (int c = 0; c < 3; ++c)
      p[i * step + c] = static_cast<std::uint16_t>(
          (line[static_cast<std::size_t>(a) * 3 + c] + 2 * line[static_cast<std::size_t>(i) * 3 + c] +
           line[static_cast<std::size_t>(b) * 3 + c] + 2) >> 2);
  }
}

// Where output pixel i of n falls between cells of a line of m, with pixel
// centres matched: the cell before and its weight of 256 for the next one.
struct Between {
  std::vector<int> first;
  std::vector<std::uint16_t> next;
  Between(int n, int m) : first(n), next(n) {
    for (int i = 0; i < n; ++i) {
      const double at = std::clamp((i + 0.5) * m / n - 0.5, 0.0, static_cast<double>(m - 1));
      const int f = std::min(static_cast<int>(at), m - 1);
      first[i] = f;
      next[i] = static_cast<std::uint16_t>(f + 1 < m ? static_cast<int>((at - f) * 256 + 0.5) : 0);
    }
  }
};

#if defined(IMAGESAVER_AVX2_PATHS)
// The blurred fill's mix of two widened rows, 32 canvas bytes at a time,
// from a 32-byte aligned start; returns where it stopped. The same sums as
// the narrower loop, so every processor fills the same pixels.
__attribute__((target("avx2"))) std::size_t MixWide(std::uint8_t* o, const std::uint16_t* a, const std::int16_t* d,
                                                    std::int16_t f, std::size_t from, std::size_t to) {
  const __m256i ff = _mm256_set1_epi16(f);
  for (; from + 32 <= to; from += 32) {
    const __m256i lo = _mm256_add_epi16(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + from)),
        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + from)), ff), 8));
    const __m256i hi = _mm256_add_epi16(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + from + 16)),
        _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + from + 16)), ff),
                          8));
    // The pack works within each 16-byte half: put the four quarters back in order.
    _mm256_stream_si256(reinterpret_cast<__m256i*>(o + from),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
  }
  return from;
}
#endif

}  // namespace

void FillBlurredCover(TBitmap& out, const TBitmap& picture, const Rect& covered, const std::atomic<bool>* cancel) {
  const int width = out.Width(), height = out.Height();
  if (out.Empty()) return;
  if (picture.Empty()) {
    out.Fill(0);
    return;
  }
  const int pw = picture.Width(), ph = picture.Height();
  // The part of the picture that, scaled up to cover, lands on the screen:
  // the whole of one side, the middle of the other.
  double cw = pw, ch = ph;
  if (static_cast<std::int64_t>(pw) * height > static_cast<std::int64_t>(ph) * width)
    cw = static_cast<double>(ph) * width / height;
  else
    ch = static_cast<double>(pw) * height / width;
  const double cx = (pw - cw) / 2, cy = (ph - ch) / 2;

  // The small copy: each cell the mean of a few samples of its part.
  const int sw = std::max(1, (width + kCell - 1) / kCell), sh = std::max(1, (height + kCell - 1) / kCell);
  std::vector<std::uint16_t> small(static_cast<std::size_t>(sw) * sh * 3);
  std::vector<int> sx(static_cast<std::size_t>(sw) * kSamples), sy(static_cast<std::size_t>(sh) * kSamples);
  for (std::size_t k = 0; k < sx.size(); ++k)
    sx[k] = 3 * std::min(pw - 1, static_cast<int>(cx + (static_cast<double>(k) + 0.5) / kSamples * cw / sw));
  for (std::size_t k = 0; k < sy.size(); ++k)
    sy[k] = std::min(ph - 1, static_cast<int>(cy + (static_cast<double>(k) + 0.5) / kSamples * ch / sh));
  for (int j = 0; j < sh; ++j) {
    std::uint16_t* cells = small.data() + static_cast<std::size_t>(j) * sw * 3;
    std::vector<unsigned> sum(static_cast<std::size_t>(sw) * 3, 0);
    for (int v = 0; v < kSamples; ++v) {
      const std::uint8_t* row = picture.Row(sy[static_cast<std::size_t>(j) * kSamples + v]);
      const int* x = sx.data();
      for (int i = 0; i < sw; ++i)
        for (int u = 0; u < kSamples; ++u, ++x)
          for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(i) * 3 + c] += row[*x + c];
    }
    for (std::size_t k = 0; k < sum.size(); ++k)
      cells[k] = static_cast<std::uint16_t>(sum[k] * kKeep / (kSamples * kSamples * 256));
  }

  // Blurred over about two cells each way: a few [1 2 1] passes.
  std::vector<std::uint16_t> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int j = 0; j < sh; ++j) Smooth(small.data() + static_cast<std::size_t>(j) * sw * 3, sw, 3, line);
    for (int i = 0; i < sw; ++i) Smooth(small.data() + static_cast<std::size_t>(i) * 3, sh, std::size_t{3} * sw, line);
  }

  // Scaled up: a row of cells widened to the canvas, and each canvas row
  // mixed from the widened rows around it. Only two are kept, small enough
  // to stay in the cache.
  const Between bx(width, sw), by(height, sh);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint16_t> wide(rowBytes), wideNext(rowBytes);
  // The difference to the next row, so a mix is one product.
  std::vector<std::int16_t> step(rowBytes);
  auto widen = [&](int j, std::uint16_t* w) {
    const std::uint16_t* s = small.data() + static_cast<std::size_t>(j) * sw * 3;
    for (int x = 0; x < width; ++x) {
      const std::uint16_t* a = s + static_cast<std::size_t>(bx.first[x]) * 3;
      const int f = bx.next[x];
      const std::uint16_t* b = f ? a + 3 : a;
      for (int c = 0; c < 3; ++c) w[x * 3 + c] = static_cast<std::uint16_t>((a[c] * (256 - f) + b[c] * f) >> 8);
    }
  };
  int widened = -1;
  auto widenAt = [&](int j) {
    if (j == widened) return;
    if (j == widened + 1 && widened >= 0)
      wide.swap(wideNext);
    else
      widen(j, wide.data());
    if (j + 1 < sh) widen(j + 1, wideNext.data());
    else wideNext = wide;
    for (std::size_t i = 0; i < rowBytes; ++i) step[i] = static_cast<std::int16_t>(wideNext[i] - wide[i]);
    widened = j;
  };
  const Rect hole = covered.Intersect(out.Bounds());
  auto mix = [&](std::uint8_t* o, const std::uint16_t* a, const std::int16_t* d, std::int16_t f, std::size_t from,
                 std::size_t to) {
    // Darkened, the values stay below 128: the products fit 16 bits.
    auto one = [&](std::size_t i) {
      o[i] = static_cast<std::uint8_t>(a[i] + (static_cast<std::int16_t>(d[i] * f) >> 8));
    };
#if defined(__SSE2__)
    // The canvas is written, never read: stores that bypass the cache do
    // not first fetch what they overwrite, which halves the traffic.
#if defined(IMAGESAVER_AVX2_PATHS)
    if (HasAvx2()) {
      while (from < to && (reinterpret_cast<std::uintptr_t>(o + from) & 31) != 0) one(from++);
      from = MixWide(o, a, d, f, from, to);
    }
#endif
    while (from < to && (reinterpret_cast<std::uintptr_t>(o + from) & 15) != 0) one(from++);
    const __m128i ff = _mm_set1_epi16(f);
    for (; from + 16 <= to; from += 16) {
      const __m128i lo = _mm_add_epi16(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from)),
          _mm_srai_epi16(_mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + from)), ff), 8));
      const __m128i hi = _mm_add_epi16(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from + 8)),
          _mm_srai_epi16(_mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + from + 8)), ff), 8));
      _mm_stream_si128(reinterpret_cast<__m128i*>(o + from), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; from < to; ++from) one(from);
  };
  bool stopped = false;
  for (int y = 0; y < height && !(stopped = Cancelled(cancel)); ++y) {
    widenAt(by.first[y]);
    const std::uint16_t* a = wide.data();
    const std::int16_t* d = step.data();
    const auto f = static_cast<std::int16_t>(by.next[y]);
    std::uint8_t* o = out.Row(y);
    if (y >= hole.top && y < hole.bottom) {
      mix(o, a, d, f, 0, static_cast<std::size_t>(hole.left) * 3);
      mix(o, a, d, f, static_cast<std::size_t>(hole.right) * 3, rowBytes);
    } else {
      mix(o, a, d, f, 0, rowBytes);
    }
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
  if (stopped) throw PictureError("blurred fill: cancelled");
}

}  // namespace imagesaver
