#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Policy.h"

namespace brisolia::bot {

/// One thing the bot did, at a game time: a tap on a cell, after arming a booster if `booster` >= 0.
struct BotAction {
  double time = 0;
  int x = 0, y = 0;
  int booster = -1;  ///< BoosterType, or -1 for a plain tap
};

struct RunOptions {
  std::string assetsDir;
  int level = 0;  ///< 0-based
  PolicyKind policy = PolicyKind::Greedy;
  bool boosters = false;     ///< may use the booster stock
  int extraMovesOffers = 0;  ///< out-of-moves offers to take (0: running out of moves is a loss)
  std::uint64_t seed = 1;
};

struct RunResult {
  bool started = false;  ///< the level began (false: no such level, or the layout never landed)
  bool won = false;
  bool stuck = false;  ///< ended on a board with no group and nothing left to try
  int movesUsed = 0;
  int targetsLeft = 0;
  int settledBoards = 0;   ///< boards the bot looked at to choose a move
  int deadBoards = 0;      ///< of those, boards with no group of two
  int forcedLoneTaps = 0;  ///< taps on a lone gem because nothing else was left
  int boostersUsed = 0;
  double gameSeconds = 0;
  double startTime = 0;  ///< game time at which Play was pressed
  std::vector<BotAction> actions;
  BoardView finalBoard;  ///< the board when the run ended
  int finalMoves = 0;
};

/// Plays one run of one level in a fresh in-process game. The seed decides the idle time in the
/// menu and the bot's thinking time before each tap, hence the game clock at every tap, which is
/// what the game reseeds its refills from; and the random choices of the policy.
RunResult PlayLevel(const RunOptions& options);

/// The seed of run `run` of a level under a batch seed: independent streams per level and run.
std::uint64_t RunSeed(std::uint64_t batchSeed, int level, int run);

}  // namespace brisolia::bot
