// Nearest-neighbour stretch copies: one sampling rule, which every stretch
// follows, and the row routines that apply it.
#include "graphics/Bitmap.h"
#include "graphics/CpuFeatures.h"
#include "graphics/SpanCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(IMAGESAVER_CPU_FEATURES)
#include <tmmintrin.h>
#define IMAGESAVER_BYTE_SHUFFLE 1
#endif

namespace imagesaver {

namespace {

// One axis of a stretch: which destination pixels are covered and which
// source pixel each one takes. A negative extent covers the pixels just
// before its origin and runs backwards: (origin + extent, origin]. Each
// destination pixel stands for a span of source pixels; as GDI does, it is
// drawn when that span reaches onto the source bitmap, with the source pixel
// under its centre, or the bitmap's nearest one where the centre falls off it.
struct Axis {
  std::int64_t first = 0, last = 0;  // covered destination pixels [first, last), clipped
  std::int64_t dOrigin = 0, dCount = 0, sOrigin = 0, sCount = 0, sLimit = 0;
  bool mirrored = false;

  // Destination pixels outside [clipFrom, clipTo) are left out.
  bool Setup(std::int64_t d, std::int64_t dExt, std::int64_t s, std::int64_t sExt, std::int64_t clipFrom,
             std::int64_t clipTo, int sourceLimit) {
    if (dExt == 0 || sExt == 0) return false;
    mirrored = (dExt < 0) != (sExt < 0);
    dOrigin = dExt > 0 ? d : d + dExt + 1;
    dCount = dExt > 0 ? dExt : -dExt;
    sOrigin = sExt > 0 ? s : s + sExt + 1;
    sCount = sExt > 0 ? sExt : -sExt;
    sLimit = sourceLimit;
    first = std::max<std::int64_t>(dOrigin, clipFrom);
    last = std::min<std::int64_t>(dOrigin + dCount, clipTo);
    // Keep only destination pixels whose span reaches onto the source
    // bitmap; the mapping is monotonic, so they form one run.
    while (first < last && !OnSource(first)) ++first;
    while (last > first && !OnSource(last - 1)) --last;
    return first < last;
  }
  std::int64_t Index(std::int64_t dpx) const {
    const std::int64_t i = dpx - dOrigin;
    return mirrored ? dCount - 1 - i : i;
  }
  std::int64_t Source(std::int64_t dpx) const {
    const std::int64_t centre = sOrigin + (2 * Index(dpx) + 1) * sCount / (2 * dCount);
    return std::clamp<std::int64_t>(centre, 0, sLimit - 1);
  }
  // The span of pixel i is [i, i + 1) * sCount / dCount from sOrigin.
  bool OnSource(std::int64_t dpx) const {
    const std::int64_t i = Index(dpx);
    return sOrigin + i * sCount / dCount < sLimit && sOrigin + ((i + 1) * sCount - 1) / dCount >= 0;
  }
};

#if defined(IMAGESAVER_BYTE_SHUFFLE)
// A row of a stretch worked out once as byte shuffles: every five
// destination pixels (fifteen bytes) come from one window of at most 32
// source bytes, so each group is one or two 16-byte loads, a shuffle each and
// one 16-byte store, whose sixteenth byte the next group overwrites.
struct ShufflePlan {
  struct Group {
    int source;  // byte offset of the window in the source row
    std::uint8_t low[16], high[16];
  };
  std::vector<Group> groups;
  bool oneLoad = true;      // every window fits 16 bytes
  std::int64_t reach = 0;   // bytes of the source row the loads may touch

  static constexpr int kPixels = 5;

  // Plans the groups of xmap (source byte offsets of n destination pixels)
  // that have a pixel after them; false when some window is too wide.
  bool Build(const std::vector<int>& xmap, int n) {
    groups.clear();
    oneLoad = true;
    reach = 0;
    for (int first = 0; first + kPixels < n; first += kPixels) {
      int lo = xmap[first], hi = xmap[first];
      for (int i = 1; i < kPixels; ++i) {
        lo = std::min(lo, xmap[first + i]);
        hi = std::max(hi, xmap[first + i]);
      }
      if (hi + 3 - lo > 32) return false;
      Group g;
      g.source = lo;
      std::memset(g.low, 0x80, 16);
      std::memset(g.high, 0x80, 16);
      for (int b = 0; b < 3 * kPixels; ++b) {
        const int at = xmap[first + b / 3] + b % 3 - lo;
        if (at < 16) g.low[b] = static_cast<std::uint8_t>(at);
        else g.high[b] = static_cast<std::uint8_t>(at - 16);
      }
      if (hi + 3 - lo > 16) oneLoad = false;
      groups.push_back(g);
    }
    for (const Group& g : groups) reach = std::max<std::int64_t>(reach, g.source + (oneLoad ? 16 : 32));
    return true;
  }
  int Pixels() const { return static_cast<int>(groups.size()) * kPixels; }
};

__attribute__((target("ssse3"))) void ShuffleRow(std::uint8_t* d, const std::uint8_t* s, const ShufflePlan& plan) {
  if (plan.oneLoad) {
    for (const ShufflePlan::Group& g : plan.groups) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + g.source));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.low))));
      d += 3 * ShufflePlan::kPixels;
    }
    return;
  }
  for (const ShufflePlan::Group& g : plan.groups) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + g.source));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + g.source + 16));
    const __m128i v = _mm_or_si128(_mm_shuffle_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.low))),
                                   _mm_shuffle_epi8(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.high))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    d += 3 * ShufflePlan::kPixels;
  }
}
#endif

// Ratios near 1 take most source pixels in runs of neighbours.
struct Run {
  int d, s, bytes;
};

// What every row of one stretch shares, worked out once per call.
struct RowPlan {
  int n = 0;                    // destination pixels in a row
  std::int64_t plainStart = 0;  // a plain row's first source pixel
  std::vector<int> xmap;        // the source byte of each pixel of a picked-out row
  int evenStep = 0;             // bytes between the source pixels where they step evenly, else 0
  std::vector<Run> runs;
#if defined(IMAGESAVER_BYTE_SHUFFLE)
  ShufflePlan shuffle;
#endif
  // A source row may be read four bytes to a pixel when at least this many
  // bytes of the bitmap follow its start.
  std::size_t wideRow = 0;
  // The bytes of a source row that the picked-out pixels lie in.
  std::int64_t spanFrom = 0, spanTo = 0;
  // Whether the span is read forwards from within a cache line of the row's
  // start to within one of its end, so that reading the next row down goes on
  // as one stream through memory.
  bool streams = false;
};

// Fills the n pixels of destination row d from source row s, of which
// sourceLeft bytes lie on the source bitmap from s on.
using RowRoutine = void (*)(std::uint8_t* d, const std::uint8_t* s, std::size_t sourceLeft, const RowPlan& plan);

// Same size, same direction: one move.
void PlainRow(std::uint8_t* d, const std::uint8_t* s, std::size_t, const RowPlan& plan) {
  std::memmove(d, s + plan.plainStart * 3, static_cast<std::size_t>(plan.n) * 3);
}

// Three bytes a pixel, reading nothing past it.
void NarrowRow(std::uint8_t* d, const std::uint8_t* s, std::size_t, const RowPlan& plan) {
  for (int i = 0; i < plan.n; ++i) std::memcpy(d + i * 3, s + plan.xmap[i], 3);
}

// Pixels move as four-byte words, two to an eight-byte store: each store's
// fourth byte is overwritten by the next pixel, so the last pixel goes as
// three bytes. A load may read one byte past its pixel, which only the last
// row of an unpadded bitmap cannot allow; that row goes three bytes a pixel.
void PickedRow(std::uint8_t* d, const std::uint8_t* s, std::size_t sourceLeft, const RowPlan& plan) {
  if (sourceLeft < plan.wideRow) return NarrowRow(d, s, sourceLeft, plan);
  const int n = plan.n;
  const int* xmap = plan.xmap.data();
  int i = 0;
  for (; i + 3 <= n; i += 2) {
    std::uint32_t a, b;
    std::memcpy(&a, s + xmap[i], 4);
    std::memcpy(&b, s + xmap[i + 1], 4);
    const std::uint64_t v = (a & 0xFFFFFFu) | (std::uint64_t{b} << 24);
    std::memcpy(d + i * 3, &v, 8);
  }
  for (; i + 1 < n; ++i) {
    std::uint32_t v;
    std::memcpy(&v, s + xmap[i], 4);
    std::memcpy(d + i * 3, &v, 4);
  }
  std::memcpy(d + i * 3, s + xmap[i], 3);
}

// The same for whole-number ratios (2:1 and the like), which step through
// the source evenly: a pointer walks instead of the map being read.
void EvenStepRow(std::uint8_t* d, const std::uint8_t* s, std::size_t sourceLeft, const RowPlan& plan) {
  if (sourceLeft < plan.wideRow) return NarrowRow(d, s, sourceLeft, plan);
  const int n = plan.n, step = plan.evenStep;
  const std::uint8_t* p = s + plan.xmap[0];
  int i = 0;
  for (; i + 3 <= n; i += 2, p += 2 * step) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + step, 4);
    const std::uint64_t v = (a & 0xFFFFFFu) | (std::uint64_t{b} << 24);
    std::memcpy(d + i * 3, &v, 8);
  }
  for (; i + 1 < n; ++i, p += step) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    std::memcpy(d + i * 3, &v, 4);
  }
  std::memcpy(d + i * 3, p, 3);
}

// Each run of neighbouring source pixels as one move.
void RunsRow(std::uint8_t* d, const std::uint8_t* s, std::size_t, const RowPlan& plan) {
  for (const Run& r : plan.runs) CopySpan(d + r.d, s + r.s, static_cast<std::size_t>(r.bytes));
}

#if defined(IMAGESAVER_BYTE_SHUFFLE)
// Five pixels to a shuffle, the pixels after the last group one by one. A
// row whose loads would reach past the bitmap goes pixel by pixel.
void ShuffledRow(std::uint8_t* d, const std::uint8_t* s, std::size_t sourceLeft, const RowPlan& plan) {
  if (plan.shuffle.reach > static_cast<std::int64_t>(sourceLeft))
    return plan.evenStep > 0 ? EvenStepRow(d, s, sourceLeft, plan) : PickedRow(d, s, sourceLeft, plan);
  ShuffleRow(d, s, plan.shuffle);
  for (int i = plan.shuffle.Pixels(); i < plan.n; ++i) std::memcpy(d + i * 3, s + plan.xmap[i], 3);
}
#endif

// Whether the pixels go in runs long enough to move each run at once.
bool PlanRuns(RowPlan& plan) {
  const int n = plan.n;
  const std::vector<int>& xmap = plan.xmap;
  plan.runs.clear();
  for (int i = 0; i < n && plan.runs.size() * 4 <= static_cast<std::size_t>(n);) {
    int j = i + 1;
    while (j < n && xmap[j] == xmap[j - 1] + 3) ++j;
    plan.runs.push_back(Run{i * 3, xmap[i], (j - i) * 3});
    i = j;
  }
  return plan.runs.size() * 4 <= static_cast<std::size_t>(n);
}

// Works out the plan of the rows the axis ax covers and the routine that
// fills them. The routines that move several pixels at once need the
// destination apart from the source.
RowRoutine PlanRows(RowPlan& plan, const Axis& ax, const TBitmap& src, bool sameBitmap) {
  const int n = plan.n = static_cast<int>(ax.last - ax.first);
  plan.wideRow = static_cast<std::size_t>(src.Width()) * 3 + 1;
  if (!ax.mirrored && ax.sCount == ax.dCount) {
    plan.plainStart = ax.Source(ax.first);
    return PlainRow;
  }
  std::vector<int>& xmap = plan.xmap;
  xmap.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xmap[i] = static_cast<int>(ax.Source(ax.first + i)) * 3;
  plan.evenStep = 0;
  if (n > 1 && xmap[1] > xmap[0]) {
    plan.evenStep = xmap[1] - xmap[0];
    for (int i = 2; i < n && plan.evenStep; ++i)
      if (xmap[i] - xmap[i - 1] != plan.evenStep) plan.evenStep = 0;
  }
  const auto [lo, hi] = std::minmax_element(xmap.begin(), xmap.end());
  plan.spanFrom = *lo;
  plan.spanTo = *hi + 3;
  plan.streams = !ax.mirrored && plan.spanFrom < 64 && plan.spanTo + 64 > src.Stride();
#if defined(IMAGESAVER_BYTE_SHUFFLE)
  if (!sameBitmap && HasSsse3() && plan.shuffle.Build(xmap, n)) return ShuffledRow;
#endif
  if (plan.evenStep > 0) return EvenStepRow;
  if (!sameBitmap && PlanRuns(plan)) return RunsRow;
  return PickedRow;
}

// Fills the destination pixels the two axes cover, row by row.
void StretchRows(TBitmap& dst, const TBitmap& src, const Axis& ax, const Axis& ay) {
  thread_local RowPlan plan;
  const RowRoutine fill = PlanRows(plan, ax, src, &dst == &src);
  const bool pickedOut = fill != PlainRow;
  const std::size_t rowBytes = static_cast<std::size_t>(plan.n) * 3;
  std::int64_t previousSource = -1;
  std::uint8_t* previousRow = nullptr;
  const std::uint8_t* const srcEnd = src.Bits() + src.ByteSize();
  for (std::int64_t y = ay.first; y < ay.last; ++y) {
    const std::int64_t sy = ay.Source(y);
    std::uint8_t* d = dst.Row(static_cast<int>(y)) + ax.first * 3;
    if (sy == previousSource && previousRow) {
      std::memcpy(d, previousRow, rowBytes);
      continue;
    }
    const std::uint8_t* s = src.Row(static_cast<int>(sy));
#if defined(__GNUC__)
    // A picked-out row reads its source too sparsely for the hardware to
    // fetch ahead: ask for the next source row's span while this one goes.
    // Where the next row carries on the stream, the hardware is already
    // fetching it, and asking again only slows the copy.
    if (pickedOut && y + 1 < ay.last) {
      const std::int64_t next = ay.Source(y + 1);
      if (next != sy && !(plan.streams && next == sy + 1)) {
        const std::uint8_t* row = src.Row(static_cast<int>(next));
        for (std::int64_t at = plan.spanFrom; at < plan.spanTo; at += 64) __builtin_prefetch(row + at);
      }
    }
#endif
    fill(d, s, static_cast<std::size_t>(srcEnd - s), plan);
    previousSource = sy;
    previousRow = d;
  }
}

}  // namespace

void StretchCopy(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                 int sw, int sh) {
  if (dst.Empty() || src.Empty()) return;
  Axis ax, ay;
  // Skipping source columns off the bitmap walks at most the width of the
  // destination bitmap, so clip the walk first.
  if (!ax.Setup(dx, dw, sx, sw, 0, dst.Width(), src.Width())) return;
  if (!ay.Setup(dy, dh, sy, sh, 0, dst.Height(), src.Height())) return;
  StretchRows(dst, src, ax, ay);
}

void StretchCopy(TBitmap& dst, const Rect& dRect, const TBitmap& src, const Rect& sRect) {
  if (dRect.IsEmpty() || sRect.IsEmpty()) return;
  const Rect d = ClampCoords(dRect), s = ClampCoords(sRect);
  StretchCopy(dst, d.left, d.top, d.Width(), d.Height(), src, s.left, s.top, s.Width(), s.Height());
}

void StretchCopyClipped(TBitmap& dst, const Rect& d, const TBitmap& src, const Rect& s,
                        const Rect& clip) {
  if (d.IsEmpty() || s.IsEmpty() || dst.Empty() || src.Empty()) return;
  const Rect c = clip.Intersect(dst.Bounds());
  if (c.IsEmpty()) return;
  Axis ax, ay;
  if (!ax.Setup(d.left, std::int64_t{d.right} - d.left, s.left, std::int64_t{s.right} - s.left, c.left, c.right,
                src.Width()))
    return;
  if (!ay.Setup(d.top, std::int64_t{d.bottom} - d.top, s.top, std::int64_t{s.bottom} - s.top, c.top, c.bottom,
                src.Height()))
    return;
  StretchRows(dst, src, ax, ay);
}

}  // namespace imagesaver
