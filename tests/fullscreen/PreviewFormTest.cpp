// The preview window's logic: where it goes inside its host, and the
// slideshow it runs in preview form.
#include <gtest/gtest.h>

#include "FormRig.h"

namespace imagesaver::test {
namespace {

// One host and window frame, and the bounds the preview window should be given.
struct PlacementCase {
  const char* name;
  int frameAcross, frameDown;
  Rect host;
  // Left, top, width and height, relative to the host.
  TFormBounds expected;
};

// The window is shifted by its frame so that the frame falls outside the host, and grows by the
// frame plus ten. For the first row that is left -8, top -27, width 200 + 8 + 10 = 218 and height
// 150 + 27 + 10 = 187. Only the host's size counts: the second row's host is 152 by 112 and gives
// 170 by 149 wherever it lies.
const PlacementCase kPlacements[] = {
    {"SmallMonitorOfTheDisplayDialog", 8, 27, Rect(0, 0, 200, 150), {-8, -27, 218, 187}},
    {"HostAwayFromTheOrigin", 8, 27, Rect(300, 400, 452, 512), {-8, -27, 170, 149}},
    {"ThinFrame", 2, 2, Rect(0, 0, 1, 1), {-2, -2, 13, 13}},
    {"EmptyHost", 8, 27, Rect(10, 10, 10, 10), {-8, -27, 18, 37}},
    {"LargeHost", 16, 39, Rect(0, 0, 1920, 1080), {-16, -39, 1946, 1129}},
};

class PreviewPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PreviewPlacement, CoversTheHostWithTenPixelsToSpare) {
  const PlacementCase& c = GetParam();
  FormRig rig;
  // The fake is set up before CreatePreview because placement happens during creation; the window
  // is never shown here.
  rig.fake.frameAcross = c.frameAcross;
  rig.fake.frameDown = c.frameDown;
  rig.fake.hostRect = c.host;
  rig.CreatePreview(4711);
  ASSERT_EQ(rig.fake.bounds.size(), 1u);
  EXPECT_EQ(rig.fake.bounds[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Preview, WithoutAHostTheWindowIsNeitherMovedNorResized) {
  FormRig rig;
  // A usable rectangle is provided on purpose, so the missing host handle alone must prevent the
  // placement.
  rig.fake.hostRect = Rect(0, 0, 200, 150);
  rig.CreatePreview(0);
  EXPECT_TRUE(rig.fake.bounds.empty());
}

TEST(Preview, AHostThatIsGoneLeavesThePlacementAlone) {
  FormRig rig;
  // The reverse case: a handle was given, but its rectangle can no longer be obtained.
  rig.fake.hostRect.reset();
  rig.CreatePreview(4711);
  EXPECT_TRUE(rig.fake.bounds.empty());
}

TEST(Preview, ShowingRunsTheSlideshowInPreviewFormWithoutCaptionsOrSaverState) {
  FormRig rig;
  rig.AddPicture("C:\\Pics\\1.bmp", RGB(255, 0, 0), 16, 12);
  // The caption entry for 1.bmp is there so that the empty caption below is the preview's doing.
  // BackgroundColor 65280 is 0x00FF00, the green expected in the corner.
  rig.WriteSettings(
      "[Set]\nRandomImage=0\nImageInterval=2\nEffectSpeed2=1\nPosition=1\nBackgroundColor=65280\n"
      "[Pictures]\nC:\\Pics\\1.bmp=1\n[captions]\n1.bmp=Hello\n");
  rig.fake.hostRect = Rect(0, 0, 200, 150);
  rig.CreatePreview(4711);
  rig.Show();
  ASSERT_NE(rig.preview->Runner(), nullptr);
  rig.Watch(rig.preview->Runner());
  EXPECT_TRUE(rig.preview->Runner()->FPreview);
  EXPECT_EQ(rig.fake.taskbarHides, 1);
  ASSERT_TRUE(rig.RunFor(1500));
  const auto loads = rig.Of(TSlideshowEvent::Load);
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0].e.caption, "") << "no caption in the preview";
  // A small picture stays small, centred on the background colour.
  EXPECT_EQ(rig.Centre(), RGB(255, 0, 0));
  EXPECT_EQ(rig.control.Surface().Pixel(0, 0), RGB(0, 255, 0));
  EXPECT_TRUE(rig.system.runningCalls.empty());
  EXPECT_TRUE(rig.system.cursorCalls.empty());
}

}  // namespace
}  // namespace imagesaver::test
