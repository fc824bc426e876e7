/*
 * Maps a 1-based level to its designed pass-rate band: past the intro levels the last digit picks
 * hard, breather or line, and line bands sit around a centre that sinks over the level range and
 * dips further within each decade.
 */
#include "DesignedCurve.h"

#include <algorithm>

namespace brisolia::bot {

namespace {
constexpr int kIntroLevels = 10;
constexpr int kLastLevel = 720;
constexpr double kLineStart = 0.90, kLineDrop = 0.25;  // targets pass rate from level 11 to 720
constexpr double kRampPerLevel = 0.015;                // the saw-tooth: each decade climbs to its hard level
constexpr double kLineHalfWidth = 0.10;
}  // namespace

double LineCentre(int level) {
  const double along =
      std::clamp(static_cast<double>(level - kIntroLevels - 1) / (kLastLevel - kIntroLevels - 1), 0.0, 1.0);
  const int inDecade = level % 10;  // 3..9 on the line
  // Level 19: along is 8/709, so 0.90 - 0.003 - 0.015 * 6 gives about 0.807.
  return kLineStart - kLineDrop * along - kRampPerLevel * std::max(0, inDecade - 3);
}

Band DesignedBand(int level) {
  // Tested before the switch, or levels 1, 2 and 10 would get a breather or hard band.
  if (level <= kIntroLevels) return {PolicyKind::Greedy, 0.95, 1.0, "intro"};
  switch (level % 10) {
    case 0: return {PolicyKind::Targets, 0.35, 0.55, "hard"};
    case 1:
    case 2: return {PolicyKind::Targets, 0.85, 1.0, "breather"};
    default: {
      const double c = LineCentre(level);
      return {PolicyKind::Targets, std::max(0.0, c - kLineHalfWidth), std::min(1.0, c + kLineHalfWidth), "line"};
    }
  }
}

}  // namespace brisolia::bot
