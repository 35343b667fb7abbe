#include "Daskelscreen/PictureFit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
};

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
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = s + tx.first[x] * 3;
      const float* w = tx.weight.data() + tx.offset[x];
      float b = 0, g = 0, r = 0;
      for (int k = 0; k < tx.count[x]; ++k, p += 3) {
        b += w[k] * p[0];
        g += w[k] * p[1];
        r += w[k] * p[2];
      }
      out[x * 3] = b;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = r;
    }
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

}  // namespace imagesaver
