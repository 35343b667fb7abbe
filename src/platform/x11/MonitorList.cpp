/*
 * Drops empty monitors, merges those with equal bounds and moves the primary ones to the front.
 * The result is never empty, so callers may take its first element.
 */
#include "platform/x11/MonitorList.h"

#include <algorithm>

namespace imagesaver::x11 {

std::vector<Monitor> ArrangeMonitors(const std::vector<Monitor>& found, const Rect& screen) {
  std::vector<Monitor> monitors;
  for (const Monitor& m : found) {
    if (m.bounds.IsEmpty()) continue;
    auto same = std::find_if(monitors.begin(), monitors.end(),
                             [&](const Monitor& kept) { return kept.bounds == m.bounds; });
    if (same == monitors.end())
      monitors.push_back(m);
    else
      same->primary = same->primary || m.primary;
  }
  if (monitors.empty()) monitors.push_back(Monitor{screen, true});
  // Stable, so the server's order holds within both groups.
  std::stable_partition(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  return monitors;
}

}  // namespace imagesaver::x11
