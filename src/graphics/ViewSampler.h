#pragma once
// Drawing a view of a picture: a rectangle of the source, at positions
// below a pixel, scaled into a rectangle of the destination with bilinear
// filtering. Pan-and-zoom draws every frame of a standing picture with it,
// so it has fast paths; every path gives exactly the same pixels.
#include <cstdint>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

namespace imagesaver {

// A rectangle of source pixels; the source pixel (x, y) covers
// x <= u < x + 1, y <= v < y + 1.
struct TView {
  double left = 0, top = 0, width = 0, height = 0;
};

enum class TSamplerPath : std::uint8_t {
  Best,       // the fastest the processor has
  Reference,  // plain C++, what the others must equal
  Sse2,
  Ssse3,
  Avx2,
};

// Every path with its name, as the tools take it and the benchmarks print it.
struct TSamplerPathName {
  TSamplerPath path;
  const char* name;
};
inline constexpr TSamplerPathName kSamplerPathNames[] = {{TSamplerPath::Best, "best"},
                                                         {TSamplerPath::Reference, "reference"},
                                                         {TSamplerPath::Sse2, "sse2"},
                                                         {TSamplerPath::Ssse3, "ssse3"},
                                                         {TSamplerPath::Avx2, "avx2"}};

// Whether a path runs on this build and processor.
bool SamplerPathAvailable(TSamplerPath path);

// Fills to (clipped to dst) with the view of src. Positions come from the
// view in 16.16 fixed point, the weights in steps of 1/128 down the rows and
// 1/64 across (what one multiply-add of byte pairs takes); the source is
// held at its edges.
void SampleView(TBitmap& dst, const Rect& to, const TBitmap& src, const TView& view,
                TSamplerPath path = TSamplerPath::Best);

}  // namespace imagesaver
