// The monitors the X11 saver runs its shows on, from what the server lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/MonitorList.h"

namespace imagesaver::x11 {
namespace {

// Checks how ArrangeMonitors turns the monitors found into the list to run shows on: areas without
// pixels and repeats of the same area go, the primary moves to the front, and the rest keep their
// order. Each case gives a found list and the expected one, and both are turned into text for the
// comparison. These rectangles are shared by the cases: a screen 3840 wide and the two halves that
// fill it.
const Rect kScreen(0, 0, 3840, 1080);
const Rect kLeft(0, 0, 1920, 1080);
const Rect kRight(1920, 0, 3840, 1080);
// Same corner as kRight but 1280 by 1024, so the two overlap without being equal.
const Rect kSmall(1920, 0, 3200, 1024);

struct ArrangeCase {
  const char* name;
  std::vector<Monitor> found;
  // Order and primary flags count as well as the areas.
  std::vector<Monitor> expected;
};

// One string covers bounds, flag and order, and a failure shows both lists readably: kLeft as
// primary gives "(0,0,1920,1080 primary) ", and an empty list gives an empty string.
std::string Describe(const std::vector<Monitor>& monitors) {
  std::string s;
  for (const Monitor& m : monitors)
    s += "(" + std::to_string(m.bounds.left) + "," + std::to_string(m.bounds.top) + "," +
         std::to_string(m.bounds.right) + "," + std::to_string(m.bounds.bottom) + (m.primary ? " primary) " : ") ");
  return s;
}

class Arrange : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(Arrange, KeepsEachAreaOnceWithThePrimaryFirst) {
  const ArrangeCase& c = GetParam();
  // The screen is the fallback, returned as primary when no monitor with pixels is left. A single
  // listed monitor that is not primary stays so.
  const std::vector<Monitor> got = ArrangeMonitors(c.found, kScreen);
  EXPECT_EQ(Describe(got), Describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, Arrange,
    ::testing::Values(
        ArrangeCase{"NoneListedIsTheScreen", {}, {{kScreen, true}}},
        ArrangeCase{"OneStaysOne", {{kLeft, false}}, {{kLeft, false}}},
        ArrangeCase{"SideBySideStayInOrder", {{kLeft, false}, {kRight, false}}, {{kLeft, false}, {kRight, false}}},
        ArrangeCase{"ThePrimaryComesFirst", {{kLeft, false}, {kRight, true}}, {{kRight, true}, {kLeft, false}}},
        ArrangeCase{"MirroredAreOne", {{kLeft, false}, {kLeft, false}}, {{kLeft, false}}},
        ArrangeCase{"AMirrorOfThePrimaryIsThePrimary",
                    {{kRight, false}, {kLeft, false}, {kLeft, true}},
                    {{kLeft, true}, {kRight, false}}},
        ArrangeCase{"ThePrimaryKeepsItsPlaceBeforeItsMirror",
                    {{kLeft, true}, {kRight, false}, {kLeft, false}},
                    {{kLeft, true}, {kRight, false}}},
        ArrangeCase{"MirrorsOfEachMonitorGoAndTheOrderStays",
                    {{kLeft, false}, {kRight, false}, {kRight, false}, {kLeft, false}},
                    {{kLeft, false}, {kRight, false}}},
        // Overlapping is not mirroring: a smaller monitor on the same place
        // shows other pixels and keeps its show.
        ArrangeCase{"OverlappingButNotTheSameStay",
                    {{kRight, false}, {kSmall, false}},
                    {{kRight, false}, {kSmall, false}}},
        ArrangeCase{"AMonitorWithoutPixelsGoes", {{Rect(5, 5, 5, 900), false}, {kLeft, false}}, {{kLeft, false}}},
        ArrangeCase{"OnlyMonitorsWithoutPixelsIsTheScreen", {{Rect(), true}}, {{kScreen, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imagesaver::x11
