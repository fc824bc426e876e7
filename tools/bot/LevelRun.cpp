#include "LevelRun.h"

#include <algorithm>
#include <random>

#include "BotGame.h"

namespace brisolia::bot {

namespace {

constexpr int kMovesPerLevel = 72;
constexpr double kThinkMin = 0.75;    // seconds before a tap: a quick but human pace
constexpr int kThinkSteps = 7;        // .. up to 2.25 s in steps of one frame
constexpr int kIdleSteps = 120;       // up to 30 s in the menu before Play
constexpr double kShuffleWait = 5.0;  // how long a dead board is watched for the game to mend it
constexpr int kSpinnerTargets = 4;
constexpr int kBombTargets = 3;

std::uint64_t Mix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

int Below(std::mt19937_64& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

RulesHint HintOf(const BotGame& game) {
  RulesHint hint;
  hint.refillValues = game.RefillValues();
  hint.targetChance = game.TargetChance();
  hint.targetNeeds = game.TargetNeeds();
  return hint;
}

struct BoosterMove {
  int booster = -1;
  int cell = -1;
};

/// A booster worth placing now: a spinner on a colour with many target gems, a bomb over a
/// cluster of them, dynamite when the board has no group.
BoosterMove PickBooster(const BotGame& game, const BoardView& board, const std::vector<char>& open, bool dead) {
  const int w = board.width, h = board.height;
  auto wanted = [&](int i) {
    const int v = board.values[i];
    return v >= 0 && board.targets[i] && v < static_cast<int>(open.size()) && open[v];
  };
  if (game.BoosterCount(BoosterType::Spinner) > 0) {
    std::vector<int> perValue(open.size(), 0), first(open.size(), -1);
    for (int i = 0; i < w * h; ++i)
      if (wanted(i)) {
        ++perValue[board.values[i]];
        if (first[board.values[i]] < 0) first[board.values[i]] = i;
      }
    const auto best = std::max_element(perValue.begin(), perValue.end());
    if (best != perValue.end() && *best >= kSpinnerTargets)
      return {static_cast<int>(BoosterType::Spinner), first[best - perValue.begin()]};
  }
  if (game.BoosterCount(BoosterType::Bomb) > 0) {
    int bestCount = 0, bestCell = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (board.At(x, y) < 0) continue;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < w && ny >= 0 && ny < h && wanted(ny * w + nx)) ++n;
          }
        if (n > bestCount) bestCount = n, bestCell = y * w + x;
      }
    if (bestCount >= kBombTargets) return {static_cast<int>(BoosterType::Bomb), bestCell};
  }
  if (dead) {
    for (auto type : {BoosterType::Dynamite, BoosterType::Bomb, BoosterType::Spinner}) {
      if (game.BoosterCount(type) <= 0) continue;
      int cell = -1;
      for (int i = 0; i < w * h && cell < 0; ++i)
        if (wanted(i)) cell = i;
      for (int i = 0; i < w * h && cell < 0; ++i)
        if (board.values[i] >= 0) cell = i;
      if (cell >= 0) return {static_cast<int>(type), cell};
    }
  }
  return {};
}

}  // namespace

std::uint64_t RunSeed(std::uint64_t batchSeed, int level, int run) {
  return Mix(Mix(batchSeed) ^ Mix(static_cast<std::uint64_t>(level) << 20 | static_cast<std::uint64_t>(run)));
}

RunResult PlayLevel(const RunOptions& options) {
  RunResult result;
  std::mt19937_64 rng(options.seed);
  BotGame game({options.assetsDir, options.level, options.extraMovesOffers > 0});
  game.Advance(BotGame::kFrame * (2 + Below(rng, kIdleSteps)));
  result.startTime = game.time() + BotGame::kFrame;  // StartLevel lets the menu start first
  if (!game.StartLevel()) return result;
  result.started = true;
  int offersLeft = options.extraMovesOffers;
  auto think = [&] { game.Advance(kThinkMin + BotGame::kFrame * Below(rng, kThinkSteps)); };
  auto act = [&](int cell, int booster, int width) {
    if (booster >= 0) game.ArmBooster(static_cast<BoosterType>(booster));
    result.actions.push_back({game.time(), cell % width, cell / width, booster});
    game.TapCell(cell % width, cell / width);
  };

  think();
  while (!game.won()) {
    if (game.moves() <= 0) {
      if (offersLeft-- > 0 && game.TakeExtraMoves()) {
        think();
        continue;
      }
      break;
    }
    BoardView board = game.View();
    const auto open = game.OpenTargets();
    auto groups = FindGroups(board, open);
    ++result.settledBoards;
    if (groups.empty()) {
      ++result.deadBoards;
      // A game that mends dead boards does so once the board has settled: give it the time.
      for (double waited = 0; waited < kShuffleWait && groups.empty(); waited += BotGame::kFrame) {
        game.Advance(BotGame::kFrame);
        board = game.View();
        groups = FindGroups(board, open);
      }
    }
    if (options.boosters) {
      const BoosterMove b = PickBooster(game, board, open, groups.empty());
      if (b.booster >= 0) {
        act(b.cell, b.booster, board.width);
        ++result.boostersUsed;
        think();
        continue;
      }
    }
    if (groups.empty()) {
      // Nothing to blast: a player can only tap a lone gem, which spends no move and changes nothing.
      ++result.forcedLoneTaps;
      for (int i = 0; i < static_cast<int>(board.values.size()); ++i)
        if (board.values[i] >= 0) {
          act(i, -1, board.width);
          break;
        }
      game.Advance(1.0);
      if (game.moves() > 0 && FindGroups(game.View(), open).empty()) {
        result.stuck = true;
        break;
      }
      continue;
    }
    const int before = game.moves();
    const int pick = ChooseGroup(options.policy, board, groups, HintOf(game), rng);
    act(groups[pick].cells.front(), -1, board.width);
    if (game.moves() < before) ++result.movesUsed;
    think();
  }
  result.won = game.won();
  result.targetsLeft = game.TargetsLeft();
  result.finalBoard = game.View();
  result.finalMoves = game.moves();
  result.gameSeconds = game.time();
  return result;
}

}  // namespace brisolia::bot
