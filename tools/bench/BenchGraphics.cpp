// The drawing primitives, each as a whole frame: the old picture copied into
// the frame, then the operation.
#include <algorithm>
#include <random>

#include "BenchCommon.h"
#include "graphics/Region.h"

namespace imagesaver::bench {
namespace {

// 108 horizontal and 192 vertical five-pixel strips, spread over the frame.
TRegion Strips(int w, int h) {
  RegionBuilder b;
  // The horizontal strips fill the left half and the vertical ones below the top half, so they
  // cross in the top left quarter and the builder receives overlapping boxes.
  for (int i = 0; i < 108; ++i) {
    // Multiplying before dividing spreads the rounding over the frame: at height 1080 the strips
    // start 10 rows apart, leaving 5 rows uncovered between them.
    const int y = i * h / 108;
    b.Add(Rect(0, y, w / 2, y + 5));
  }
  for (int j = 0; j < 192; ++j) {
    const int x = j * w / 192;
    b.Add(Rect(x, 0, x + 5, h / 2));
  }
  return b.Build();
}

std::vector<Rect> BlockSquares(int w, int h, bool shuffled) {
  // The random-blocks grid of a 1024x768 picture (69x52 squares), scaled to the frame.
  std::vector<Rect> squares;
  // The added 1 rounds the step up, so the grid never exceeds 69 by 52: a 1920 x 1080 frame gives
  // dx 28, dy 21 and d 28, hence squares of 56 pixels that overlap their neighbours.
  const int dx = w / 69 + 1, dy = h / 52 + 1, d = std::max(dx, dy);
  // Squares are centred on the grid points, so those at the edges reach outside the frame, the
  // first starting at -28, -28 for 1080p.
  for (int x = 0; x < w; x += dx)
    for (int y = 0; y < h; y += dy) squares.push_back(Rect(x - d, y - d, x + d, y + d));
  // The fixed seed repeats the same order on every run, keeping figures comparable.
  if (shuffled) std::shuffle(squares.begin(), squares.end(), std::mt19937(5));
  return squares;
}

// The constructor of the static instance below registers the benchmarks before main runs.
struct Register {
  Register() {
    for (const FrameSize& s : kSizes) {
      const std::string n = s.name;
      RegisterFrame("graphics/strip_region_copy/" + n, s.w, s.h, [](Frames& f) {
        static const TRegion r = Strips(f.frame.Width(), f.frame.Height());
        Draw(f.frame, 0, 0, f.oldPicture);
        CopyThroughRegion(f.frame, f.newPicture, r);
      });
      RegisterFrame("graphics/stretch_half_width/" + n, s.w, s.h, [](Frames& f) {
        const int w = f.frame.Width(), h = f.frame.Height();
        Draw(f.frame, 0, 0, f.oldPicture);
        // The full width goes into the middle half, 480 to 1440 at 1080p, with the height
        // unchanged.
        StretchCopy(f.frame, Rect(w / 4, 0, w / 4 + w / 2, h), f.newPicture, Rect(0, 0, w, h));
      });
      for (bool shuffled : {false, true})
        RegisterFrame(std::string("graphics/random_blocks_") + (shuffled ? "shuffled/" : "grid/") + n,
                      s.w, s.h, [shuffled, squares = BlockSquares(s.w, s.h, shuffled)](Frames& f) {
                        Draw(f.frame, 0, 0, f.oldPicture);
                        // Building the region is part of the timed frame; the list of squares was
                        // made once, at registration.
                        RegionBuilder b;
                        for (const Rect& r : squares) b.Add(r);
                        CopyThroughRegion(f.frame, f.newPicture, b.Build());
                      });
      RegisterFrame("graphics/polygon_region/" + n, s.w, s.h, [](Frames& f) {
        const int w = f.frame.Width(), h = f.frame.Height();
        Draw(f.frame, 0, 0, f.oldPicture);
        const TRegion r = TRegion::Polygon({{w / 2, h / 2}, {0, h}, {0, h / 3}});
        CopyThroughRegion(f.frame, f.newPicture, r.IsEmpty() ? r : TRegion(r).Unite(
            TRegion::Polygon({{0, 0}, {w / 2, 0}, {w / 2, h / 2}})));
      });
      RegisterFrame("graphics/round_rect_region/" + n, s.w, s.h, [](Frames& f) {
        const int w = f.frame.Width(), h = f.frame.Height();
        Draw(f.frame, 0, 0, f.oldPicture);
        // The last two arguments are nine tenths of the box's sides: 864 and 486 for a 960 x 540
        // box.
        const TRegion r = TRegion::RoundRect(w / 4, h / 4, 3 * w / 4, 3 * h / 4, 9 * w / 20, 9 * h / 20);
        CopyThroughRegion(f.frame, f.newPicture, r);
      });
    }
  }
} registerGraphics;

}  // namespace
}  // namespace imagesaver::bench
