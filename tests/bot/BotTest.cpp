// The balance bot: it must be reproducible, and what it measures must be the game's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Batch.h"
#include "LevelRun.h"
#include "Report.h"
#include "platform/MemoryPreferenceStore.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

using namespace brisolia::bot;

RunOptions Options(int level, PolicyKind policy, std::uint64_t seed) {
  RunOptions o;
  o.assetsDir = BRISOLIA_TEST_ASSETS;
  o.level = level;
  o.policy = policy;
  o.seed = seed;
  return o;
}

std::string Describe(const RunResult& r) {
  std::string s = (r.won ? "won " : "lost ") + std::to_string(r.movesUsed) + " moves, left " +
                  std::to_string(r.targetsLeft) + ", dead " + std::to_string(r.deadBoards) + ":";
  for (const auto& a : r.actions)
    s += " " + std::to_string(a.x) + "," + std::to_string(a.y) + "@" + std::to_string(a.time);
  for (int v : r.finalBoard.values) s += " " + std::to_string(v);
  return s;
}

TEST(BotDeterminism, SameSeedSameRunOtherSeedOtherRun) {
  for (PolicyKind policy : {PolicyKind::Random, PolicyKind::Lookahead}) {
    SCOPED_TRACE(PolicyName(policy));
    const RunResult a = PlayLevel(Options(44, policy, 5));
    const RunResult b = PlayLevel(Options(44, policy, 5));
    const RunResult c = PlayLevel(Options(44, policy, 6));
    ASSERT_FALSE(a.actions.empty());
    EXPECT_EQ(Describe(a), Describe(b));
    EXPECT_NE(Describe(a), Describe(c));
  }
}

TEST(BotDeterminism, ForkedWorkersGiveWhatOneProcessGives) {
  BatchOptions batch;
  batch.assetsDir = BRISOLIA_TEST_ASSETS;
  batch.levels = {3, 58, 121};
  batch.runs = 3;
  batch.policy = PolicyKind::Targets;
  batch.seed = 11;
  const auto alone = RunBatch(batch);
  batch.jobs = 2;
  const auto forked = RunBatch(batch);
  ASSERT_EQ(alone.size(), forked.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(alone[i].level, forked[i].level);
    EXPECT_EQ(alone[i].wins, forked[i].wins);
    EXPECT_EQ(alone[i].medianMoves, forked[i].medianMoves);
    EXPECT_EQ(alone[i].settledBoards, forked[i].settledBoards);
  }
}

/// The bot's taps, replayed at their game times into the game as a window runs it (60 frames a
/// second, taps through the same input), must leave the very board the bot ended on.
TEST(BotPlaysTheGamesRules, GreedyMovesReplayedInTheHeadlessGameEndInTheSameState) {
  for (const auto& [level, seed] : {std::pair{7, 1ull}, std::pair{149, 2ull}, std::pair{611, 3ull}}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    const RunResult run = PlayLevel(Options(level, PolicyKind::Greedy, seed));
    ASSERT_GT(run.movesUsed, 0);

    auto prefs = std::make_shared<MemoryPreferenceStore>();
    prefs->SetInt("level", level);
    GameHarness::Options options;
    options.preferences = prefs;
    GameHarness game(options);
    auto advanceTo = [&](double t) {
      while (game.engine().time() + 1e-9 < t) game.Advance(1.0 / 60.0);
    };
    advanceTo(run.startTime);
    ASSERT_TRUE(game.Click("startButton"));
    for (const auto& action : run.actions) {
      advanceTo(action.time);
      ASSERT_LT(std::abs(game.engine().time() - action.time), 1e-6);
      ASSERT_TRUE(game.TapCell(action.x, action.y));
    }
    advanceTo(run.gameSeconds);
    game.Advance(1.0);

    const auto state = game.State();
    EXPECT_EQ(state["moves"].get<int>(), run.finalMoves);
    int left = 0;
    for (const auto& t : state["targets"]) left += t["count"].get<int>();
    EXPECT_EQ(left, run.targetsLeft);
    const BoardView& bot = run.finalBoard;
    int gems = 0;
    for (const auto& g : state["board"]["gems"]) {
      const int x = g["x"].get<int>(), y = g["y"].get<int>();
      ++gems;
      EXPECT_EQ(g["value"].get<int>(), bot.At(x, y)) << "cell " << x << "," << y;
      EXPECT_EQ(g["isTarget"].get<bool>(), bot.IsTarget(x, y)) << "cell " << x << "," << y;
    }
    int botGems = 0;
    for (int v : bot.values) botGems += v >= 0 ? 1 : 0;
    EXPECT_EQ(gems, botGems);
  }
}

/// A few committed levels, a few runs each, against the bands the committed report gives them:
/// a change to the rules or the packs that throws a level off the curve shows here.
TEST(BalanceSample, CommittedLevelsStayNearTheirBands) {
  std::ifstream csv(BRISOLIA_TEST_BALANCE_CSV);
  ASSERT_TRUE(csv) << BRISOLIA_TEST_BALANCE_CSV;
  const auto rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 720u);
  constexpr double kTolerance = 0.2;
  // Beside the plain ones, three rungs of the tuner's ladder: the target off the board (133), two
  // targets (410), the target on 19 cells (190); 402 is a breather with both colours as targets.
  for (int level : {1, 10, 20, 21, 95, 133, 190, 250, 402, 410, 560, 700}) {
    const CsvRow& row = rows[level - 1];
    ASSERT_EQ(row.level, level);
    BatchOptions batch;
    batch.assetsDir = BRISOLIA_TEST_ASSETS;
    batch.runs = 12;
    batch.policy = *ParsePolicy(row.bandPolicy);
    batch.seed = 2026;
    const LevelStats s = PlayLevelRuns(batch, level);
    EXPECT_GE(s.passRate, row.bandLow - kTolerance) << "level " << level << " got harder than its band";
    EXPECT_LE(s.passRate, row.bandHigh + kTolerance) << "level " << level << " got easier than its band";
  }
}

/// The stronger policy stands in for a skilled player: on hard levels it must win clearly more
/// often than `targets`, the policy the bands are measured with, or the floor it checks means little.
TEST(LookaheadPolicy, WinsHardLevelsMoreOftenThanTargets) {
  BatchOptions batch;
  batch.assetsDir = BRISOLIA_TEST_ASSETS;
  batch.runs = 8;
  batch.seed = 2026;
  int wins[2] = {0, 0};
  for (int level : {50, 310, 500}) {
    for (int i = 0; i < 2; ++i) {
      batch.policy = i == 0 ? PolicyKind::Targets : PolicyKind::Lookahead;
      wins[i] += PlayLevelRuns(batch, level).wins;
    }
  }
  // The report has it about 35 points ahead on these levels; a quarter of that is plenty.
  EXPECT_GE(wins[1], wins[0] + 3) << "targets won " << wins[0] << " of 24 runs, lookahead " << wins[1];
}

}  // namespace
}  // namespace brisolia::testing
