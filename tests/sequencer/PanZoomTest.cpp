// Pan-and-zoom on the headless port: a standing picture moves smoothly
// within itself, the next transition leaves from the frame on screen, the
// incoming picture enters at its start, and without the key nothing moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Daskelscreen/BmpReader.h"
#include "SlideshowRig.h"

namespace imagesaver::test {
namespace {

// A picture whose every part looks different: moving it changes pixels.
std::string Textured(int w, int h, int seed) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, RGB((x * 7 + seed * 40) & 255, (y * 5 + x * 3) & 255, ((x ^ y) * 4 + seed * 90) & 255));
  return WriteBmp(b);
}

void Begin(SlideshowRig& rig, const std::string& set, int w = SlideshowRig::W * 2, int h = SlideshowRig::H * 2,
           bool preview = false) {
  rig.fs.AddFile("C:\\Pics\\a.bmp", Textured(w, h, 1));
  rig.fs.AddFile("C:\\Pics\\b.bmp", Textured(w, h, 2));
  rig.WriteSettings("[Set]\nRandomImage=0\n" + set + "\n[Pictures]\nC:\\Pics\\a.bmp=1\nC:\\Pics\\b.bmp=1\n");
  rig.Start(preview);
}

// The mean difference per byte between two bitmaps of one size.
double Difference(const TBitmap& a, const TBitmap& b) {
  double sum = 0;
  // Only the three colour bytes of each pixel are read, so row padding never enters the sum. The
  // bounds come from the first bitmap; the second must be at least as large.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) sum += std::abs(a.Row(y)[x] - b.Row(y)[x]);
  return sum / (static_cast<double>(a.Width()) * a.Height() * 3);
}

struct StandingCase {
  const char* name;
  bool preview;
  const char* set;
  bool moves;
};
void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.name; }


class StandingPicture : public ::testing::TestWithParam<StandingCase> {};

TEST_P(StandingPicture, ChangesOnScreenOnlyWithPanZoom) {
  const StandingCase& c = GetParam();
  SlideshowRig rig;
  Begin(rig, std::string("ImageInterval=5\nEffectSpeed2=3\n") + c.set, SlideshowRig::W * 2, SlideshowRig::H * 2,
        c.preview);
  // Speed 3 draws 25 frames 30 ms apart, so the transition runs from 100 to 820 ms. At 1500 ms the
  // picture stands, and it keeps standing until 5820 ms, well past the second look at 2500 ms.
  ASSERT_TRUE(rig.RunFor(1500));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Complete).size(), 1u);
  const TBitmap first = rig.control.Surface();
  ASSERT_TRUE(rig.RunFor(1000));
  // A second load would also change the screen. Holding the count at one leaves motion as the only
  // cause of a difference.
  EXPECT_EQ(rig.Of(TSlideshowEvent::Load).size(), 1u);
  EXPECT_EQ(!rig.control.Surface().SamePixels(first), c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StandingPicture,
    ::testing::Values(StandingCase{"without_the_key", false, "", false},
                      StandingCase{"key_off", false, "PanZoom=0", false},
                      StandingCase{"full_screen", false, "PanZoom=1", true},
                      StandingCase{"preview", true, "PanZoom=1", true},
                      StandingCase{"least_amount", false, "PanZoom=1\nPanZoomAmount=1", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanZoom, MotionIsContinuousFromTheTransitionsEndOn) {
  SlideshowRig rig;
  Begin(rig, "ImageInterval=3\nEffectSpeed2=3\nPanZoom=1\nPanZoomAmount=40");
  // Every frame the display draws: transition frames and motion steps alike.
  std::vector<TBitmap> frames;
  rig.control.onPresent = [&] { frames.push_back(rig.Display().FrameBitmap()); };
  // The transition ends at 100 + 24 * 30 = 820 ms and the next is due at 3820 ms. Stopping at 3750
  // ms collects nearly the whole motion without a frame of the second transition.
  ASSERT_TRUE(rig.RunFor(100 + 25 * 30 + 2900));
  const auto ends = rig.Of(TSlideshowEvent::Complete);
  ASSERT_EQ(ends.size(), 1u);
  const TCustomDaskelscreen::TMotionPath path = rig.Display().MotionPath();
  ASSERT_GT(path.steps, 50);
  ASSERT_GT(path.step, 50);
  // From the last transition frame (the incoming picture) on.
  std::vector<double> moves;
  std::size_t lastTransitionFrame = 0;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i].SamePixels(rig.Display().Picture().Bitmap())) lastTransitionFrame = i;
  ASSERT_GT(lastTransitionFrame, 0u) << "the incoming picture was drawn as it was prepared";
  for (std::size_t i = lastTransitionFrame + 1; i < frames.size(); ++i)
    moves.push_back(Difference(frames[i - 1], frames[i]));
  ASSERT_GT(moves.size(), 40u);
  std::vector<double> sorted = moves;
  std::sort(sorted.begin(), sorted.end());
  // The median comes from a sorted copy, so the step numbers in a failure message still follow
  // time. With a median of 2 a step may reach 2 * 3 + 1 = 7; a jump at the transition's end would
  // exceed that.
  const double typical = sorted[sorted.size() / 2];
  EXPECT_GT(typical, 0.0);
  for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_LE(moves[i], typical * 3 + 1.0) << "step " << i;
}

TEST(PanZoom, TheNextTransitionLeavesFromTheFrameOnScreen) {
  SlideshowRig rig;
  Begin(rig, "ImageInterval=2\nEffectSpeed2=3\nPanZoom=1");
  // This stops at 2810 ms, 10 ms before the second transition: the first ends at 820 ms and the
  // interval adds 2000.
  ASSERT_TRUE(rig.RunFor(100 + 24 * 30 + 1990));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 1u);
  const TBitmap onScreen = rig.Display().FrameBitmap();
  // The picture moved from where it came in.
  ASSERT_GT(Difference(onScreen, rig.Display().Picture().Bitmap()), 1.0);
  TBitmap outgoing;
  // Set only now, so the first transition cannot fill it. The Empty check keeps the outgoing
  // bitmap of the first frame and ignores those of later frames.
  rig.Display().OnBeforeNewFrame = [&](TCustomDaskelscreen& d, TBitmap&, TBitmap&) {
    if (outgoing.Empty() && d.OldBitmap()) outgoing = *d.OldBitmap();
  };
  ASSERT_TRUE(rig.RunFor(200));
  ASSERT_EQ(rig.Of(TSlideshowEvent::Transition).size(), 2u);
  ASSERT_FALSE(outgoing.Empty());
  EXPECT_TRUE(outgoing.SamePixels(onScreen));
}

TEST(PanZoom, ViewsStayWithinThePicture) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SlideshowRig rig;
    rig.seed = seed;
    Begin(rig, "ImageInterval=3\nPanZoom=1\nPanZoomAmount=50");
    ASSERT_TRUE(rig.RunFor(1500));
    const auto path = rig.Display().MotionPath();
    for (const TView& v : {path.from, path.to}) {
      EXPECT_GE(v.left, 0.0) << seed;
      EXPECT_GE(v.top, 0.0) << seed;
      EXPECT_GT(v.width, 0.0) << seed;
      // The picture is prepared as large again as the zoom reaches.
      EXPECT_LE(v.left + v.width, SlideshowRig::W * 1.5 + 1e-6) << seed;
      EXPECT_LE(v.top + v.height, SlideshowRig::H * 1.5 + 1e-6) << seed;
    }
    // Different widths mean that the view zooms as well as staying inside the bounds.
    EXPECT_NE(path.from.width, path.to.width) << seed;
  }
}

TEST(PanZoom, APortraitOnALandscapeScreenMovesAlongItsLongSide) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SlideshowRig rig;
    rig.seed = seed;
    Begin(rig, "ImageInterval=3\nPanZoom=1", 60, 120);
    ASSERT_TRUE(rig.RunFor(1500));
    const auto path = rig.Display().MotionPath();
    EXPECT_EQ(path.from.left, path.to.left) << seed;
    EXPECT_EQ(path.from.width, path.to.width) << seed;
    EXPECT_GT(std::abs(path.to.top - path.from.top), 1.0) << seed;
    // It stands as fitted, between bars of the background.
    EXPECT_EQ(path.at.Height(), SlideshowRig::H);
    EXPECT_LT(path.at.Width(), SlideshowRig::W / 2);
  }
}

}  // namespace
}  // namespace imagesaver::test
