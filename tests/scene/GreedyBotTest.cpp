// The greedy bot taps the first of the largest groups. The virtual clock's jumps are a shortcut,
// not a different game: the same seeded levels, played by the greedy bot frame by frame and with
// every quiet frame skipped, end in exactly the same state (clocks, board, gem positions to the
// last bit, labels, stores).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardFixture.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "platform/TouchInput.h"
#include "scene/GreedyBot.h"
#include "scene/StateReport.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

std::string Exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string Fingerprint(GameHarness& game) {
  Engine& e = game.engine();
  std::string s = "time=" + Exact(e.time()) + " fixed=" + Exact(e.fixedTime()) +
                  " frames=" + std::to_string(e.frameCount()) + " " + game.State().dump();
  if (auto* grid = Grid::Singleton.get())
    for (auto& ref : grid->gems)
      if (Gem* gem = ref.get()) {
        const Vec3 p = gem->gameObject().position();
        s += " " + Exact(p.x) + "," + Exact(p.y);
        if (auto* body = gem->body.get()) s += "~" + Exact(body->velocity().x) + "," + Exact(body->velocity().y);
      }
  return s;
}

struct Played {
  std::vector<std::string> states;  // after each level
  long frames = 0, skipped = 0;
  int taps = 0;
};

Played Play(unsigned seed, bool skip, double tapEvery) {
  GameHarness::Options o;
  o.seed = seed;
  o.preferences = std::make_shared<MemoryPreferenceStore>();
  o.preferences->SetInt("health", 50);
  GameHarness game(o);
  game.Advance(0.1);
  Played run;
  GreedyBot bot(game.engine());
  bot.skipQuietFrames = skip;
  bot.tapEvery = tapEvery;
  for (int level = 0; level < 3; ++level) {
    auto result = bot.PlayLevel();
    EXPECT_FALSE(result.stuck) << "seed " << seed << " level " << level;
    run.frames += result.frames;
    run.skipped += result.skipped;
    run.taps += result.taps;
    run.states.push_back(Fingerprint(game));
  }
  // The next level's start, its slide and its waits, both ways as well.
  game.Advance(2.5);
  run.states.push_back(Fingerprint(game));
  return run;
}

TEST(GreedyBotTest, SkippingQuietFramesEndsEveryLevelInTheSameState) {
  // At once: the bot taps as soon as the board is whole, so gems rarely rest; one tap every
  // 2 s: the board settles and sleeps between taps, as in a window with a player.
  for (double tapEvery : {0.0, 2.0})
    for (unsigned seed : {1u, 5u, 16u}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " tap every " << tapEvery << " s");
      const Played framewise = Play(seed, false, tapEvery);
      const Played skipping = Play(seed, true, tapEvery);
      EXPECT_EQ(framewise.skipped, 0);
      if (tapEvery > 0) {
        EXPECT_GT(skipping.skipped, framewise.frames / 4);  // the shortcut was taken
      }
      EXPECT_GT(framewise.taps, 10);
      EXPECT_EQ(framewise.taps, skipping.taps);
      EXPECT_EQ(framewise.frames, skipping.frames);
      ASSERT_EQ(framewise.states.size(), skipping.states.size());
      for (size_t i = 0; i < framewise.states.size(); ++i) EXPECT_EQ(framewise.states[i], skipping.states[i]) << i;
    }
}

// Cells run row by row from the bottom, left to right; of the largest groups the one met first
// there is tapped, whole, wherever it winds; a lone cell is no group.
TEST(GreedyBotTest, TapsTheFirstOfTheLargestGroupsInCellOrder) {
  using Cells = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    std::vector<std::string> rowsTopFirst;
    Cells tapped;
  };
  const Case cases[] = {
      {"two of three: the lower one, though further right", {"2220", "0401", "4333"}, {{1, 0}, {2, 0}, {3, 0}}},
      {"one winding up, across and down the edges, before a smaller one",
       {"44402222", "41432201", "40413013"},
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
      {"a pair whose first cell has its match above", {"1034", "3420", "0123"}, {{2, 0}, {2, 1}}},
      {"a pair on the right edge of the top row", {"2133", "4021", "1204"}, {{2, 2}, {3, 2}}},
      {"a pair beside a hole", {"11#4", "2302", "0240"}, {{0, 2}, {1, 2}}},
      {"no group", {"0123", "1230"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the bottom left corner of the board; the rest has no cells.
    std::vector<std::string> rows(9 - c.rowsTopFirst.size(), std::string(8, '#'));
    for (const std::string& row : c.rowsTopFirst) rows.push_back(row + std::string(8 - row.size(), '#'));
    BoardWorld world;
    world.Play(BoardWorld::Level(rows));
    const auto cells = [&] {
      Cells on;
      for (auto& ref : world.grid().gems) on.insert({ref->cell.x, ref->cell.y});
      return on;
    };
    const Cells before = cells();
    std::vector<Vec2> taps;
    world.engine->input().Subscribe([&](const Tap& tap) { taps.push_back(tap.screenPosition); });
    GreedyBot bot(*world.engine);
    bot.tapEvery = 100;  // one look, one tap
    const auto result = bot.PlayLevel(0.05);
    EXPECT_EQ(result.taps, c.tapped.empty() ? 0 : 1);
    if (!c.tapped.empty()) {
      // On the group's first cell.
      auto first = *c.tapped.begin();
      for (const auto& cell : c.tapped)
        if (std::pair(cell.second, cell.first) < std::pair(first.second, first.first)) first = cell;
      const auto pixel = CellToPixel(*world.engine, first.first, first.second);
      ASSERT_TRUE(pixel);
      ASSERT_EQ(taps.size(), 1u);
      EXPECT_TRUE(taps[0].x == pixel->x && taps[0].y == pixel->y) << "at " << taps[0].x << ", " << taps[0].y;
    }
    Cells gone;
    const Cells after = cells();
    for (const auto& cell : before)
      if (!after.count(cell)) gone.insert(cell);
    EXPECT_EQ(gone, c.tapped);
  }
}

}  // namespace
}  // namespace brisolia::testing
