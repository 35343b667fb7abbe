#pragma once
// The monitors as the saver uses them, from what the server lists: the
// primary first, and monitors that show the same pixels (mirrored outputs,
// several listings of one screen) as one, so one show runs there, not two
// drawing over each other.
#include <vector>

#include "graphics/Geometry.h"

namespace imagesaver::x11 {

struct Monitor {
  Rect bounds;
  bool primary = false;
};

// found: the monitors in the server's order. screen: the whole screen, the
// one monitor when the server lists none.
std::vector<Monitor> ArrangeMonitors(const std::vector<Monitor>& found, const Rect& screen);

}  // namespace imagesaver::x11
