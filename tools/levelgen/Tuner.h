#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "LevelGenerator.h"

namespace brisolia::levelgen {

struct TuneOptions {
  std::uint64_t seed = 0;
  std::filesystem::path assetsDir;  ///< the game's assets (scene, sounds); the packs come from the tuner
  std::vector<int> levels;          ///< 1-based; empty: all 720
  Recipes start;                    ///< recipes to start from (a previous tune); empty: the plan
  int runs = 40;                    ///< bot runs per candidate
  int jobs = 1;
  int floorRuns = 0;  ///< lookahead runs on a landed candidate that `targets` wins rarely; 0: no check
  int rounds = 14;    ///< candidates tried per level at most
  std::uint64_t botSeed = 7;
};

struct TuneResult {
  Recipes recipes;
  int inBand = 0, tuned = 0;  ///< levels that ended inside their band, levels tuned
  std::vector<int> outside;   ///< 1-based levels left outside their band (their closest candidate kept)
};

/// Plays candidates of each level with the balance bot until one lands inside the level's designed
/// band (a climb along a ladder of shapes, then other draws next to the band), keeping the closest
/// one when none does. Progress goes to `log`.
TuneResult Tune(const TuneOptions& options, std::ostream& log);

}  // namespace brisolia::levelgen
