#include "Daskelscreen/PictureFit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/CpuFeatures.h"

// Eight samples at a time where the processor has it; not in 64-bit Windows
// builds, whose compiler cannot realign a stack frame for 32-byte values.
#if defined(IMAGESAVER_CPU_FEATURES) && !(defined(_WIN32) && defined(__x86_64__))
#define IMAGESAVER_WIDE_ROWS 1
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

#if defined(IMAGESAVER_WIDE_ROWS)
template <bool Two, bool SetFirst>
__attribute__((target("avx2"))) void AddSharesWide(float* acc0, float w0, float* acc1, float w1,
                                                   const std::uint8_t* row, std::size_t n) {
  AddShares<Two, SetFirst>(acc0, w0, acc1, w1, row, n);
}
#endif

template <bool Two, bool SetFirst>
void AddRowShares(float* acc0, float w0, float* acc1, float w1, const std::uint8_t* row, std::size_t n) {
#if defined(IMAGESAVER_WIDE_ROWS)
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

#if defined(IMAGESAVER_WIDE_ROWS)
__attribute__((target("avx2"))) void AcrossThreeWide(std::uint8_t* o, const float* in, const int* first,
                                                     const float* three, int w) {
  AcrossThreeBody(o, in, first, three, w);
}
#endif

void AcrossThree(std::uint8_t* o, const float* in, const int* first, const float* three, int w) {
#if defined(IMAGESAVER_WIDE_ROWS)
  if (HasAvx2()) return AcrossThreeWide(o, in, first, three, w);
#endif
  AcrossThreePlain(o, in, first, three, w);
}


}  // namespace

TBitmap ResampleArea(const TBitmap& src, int width, int height) {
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
    const std::uint8_t* s = src.Row(sy);
    for (int x = 0; x < width; ++x) tx.Pixel(s, x, out[x * 3], out[x * 3 + 1], out[x * 3 + 2]);
    return out;
  };

  std::vector<float> sum(rowFloats);
  for (int y = 0; y < height; ++y) {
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

}  // namespace imagesaver
