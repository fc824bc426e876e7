#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LevelRun.h"

namespace brisolia::bot {

/// What many runs of one level under one policy came to.
struct LevelStats {
  int level = 0;  ///< 1-based
  int runs = 0, wins = 0;
  double passRate = 0;
  double medianMoves = 0;        ///< moves used, over all runs (a loss used them all)
  double best5Moves = 0;         ///< mean moves of the best 5% of runs (at least one run)
  double targetsLeftOnLoss = 0;  ///< mean target gems still missing in lost runs
  long settledBoards = 0, deadBoards = 0, forcedLoneTaps = 0, stuckRuns = 0, boostersUsed = 0;
  int failedStarts = 0;  ///< runs whose level never began: a broken or missing pack
  double seconds = 0;    ///< wall time spent on the level
};

LevelStats Summarise(int level, const std::vector<RunResult>& runs, double seconds);

struct BatchOptions {
  std::string assetsDir;
  std::vector<int> levels;  ///< 1-based
  int runs = 100;
  int jobs = 1;  ///< worker processes; 1 plays in this process
  PolicyKind policy = PolicyKind::Greedy;
  bool boosters = false;
  int extraMovesOffers = 0;
  std::uint64_t seed = 1;
  /// Called in this process after each level: (levels done, levels in all).
  std::function<void(int, int)> progress;
};

/// Plays `runs` runs of every level. Workers are forked processes, so every game keeps its own
/// engine and singletons; results come back in the order of `levels`.
std::vector<LevelStats> RunBatch(const BatchOptions& options);

/// Plays one level as a batch does.
LevelStats PlayLevelRuns(const BatchOptions& options, int level);

/// Keeps the games' own log to errors: every run would log its offline services.
void QuietGames();

}  // namespace brisolia::bot
