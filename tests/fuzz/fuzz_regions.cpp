// Drives region building, region algebra, copies through regions and
// stretch copies with arbitrary integers. Nothing may crash, hang or write
// outside a bitmap (the sanitizers watch), and the bitmaps may only ever
// hold pixels of the source picture or their own starting colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Region.h"

using namespace imagesaver;

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // Mostly small numbers near a frame, sometimes any 32-bit value at all.
  int Int() {
    const std::uint8_t kind = Byte();
    if (kind < 160) return static_cast<int>(static_cast<std::int8_t>(Byte())) * (kind % 8 + 1);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int>(v);
  }
};

constexpr TColor kSource = RGB(1, 2, 3), kBackground = RGB(250, 251, 252);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  TBitmap src(1 + in.Byte() % 48, 1 + in.Byte() % 48), dst(1 + in.Byte() % 48, 1 + in.Byte() % 48);
  src.Fill(kSource);
  dst.Fill(kBackground);
  std::vector<TRegion> regions(1);
  RegionBuilder builder;
  for (int step = 0; step < 12 && in.size > 0; ++step) {
    switch (in.Byte() % 10) {
      case 0: regions.emplace_back(Rect(in.Int(), in.Int(), in.Int(), in.Int())); break;
      case 1: {
        const int l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int(), ew = in.Int(), eh = in.Int();
        regions.push_back(TRegion::RoundRect(l, t, r, b, ew, eh));
        break;
      }
      case 2: {
        std::vector<Point> pts(in.Byte() % 7);
        for (Point& p : pts) p = Point{in.Int(), in.Int()};
        regions.push_back(TRegion::Polygon(pts));
        break;
      }
      case 3: regions.front().Unite(regions.back()); break;
      case 4: regions.front().Intersect(regions.back()); break;
      case 5: regions.front().Xor(regions.back()); break;
      case 6: regions.back().Offset(in.Int(), in.Int()); break;
      case 7:
        builder.Add(Rect(in.Int(), in.Int(), in.Int(), in.Int()));
        builder.Add(regions.back());
        regions.push_back(builder.Build());
        break;
      case 8: CopyThroughRegion(dst, src, regions[in.Byte() % regions.size()]); break;
      case 9: {
        const int dx = in.Int(), dy = in.Int(), dw = in.Int(), dh = in.Int();
        const int sx = in.Int(), sy = in.Int(), sw = in.Int(), sh = in.Int();
        StretchCopy(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
        StretchCopy(dst, Rect(dx, dy, dw, dh), src, Rect(sx, sy, sw, sh));
        break;
      }
    }
    if (regions.size() > 4) regions.erase(regions.begin() + 1);
  }
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x)
      if (dst.Pixel(x, y) != kSource && dst.Pixel(x, y) != kBackground) std::abort();
  return 0;
}
