// A blast whose refill leaves no group of two must not leave the player stuck with moves left:
// the settled board is shuffled in place. The real scene, from the menu's Play.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/Gem.h"
#include "board/Grid.h"
#include "levels/State.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

bool HasGroup(const nlohmann::json& state) {
  std::map<std::pair<int, int>, int> cells;
  for (auto& g : state["board"]["gems"]) cells[{g["x"].get<int>(), g["y"].get<int>()}] = g["value"].get<int>();
  for (auto& [cell, value] : cells)
    for (auto next : {std::pair{cell.first + 1, cell.second}, std::pair{cell.first, cell.second + 1}})
      if (auto it = cells.find(next); it != cells.end() && it->second == value) return true;
  return false;
}

std::map<int, int> CountByValue(const nlohmann::json& state) {
  std::map<int, int> counts;
  for (auto& g : state["board"]["gems"]) ++counts[g["value"].get<int>() * 2 + g["isTarget"].get<bool>()];
  return counts;
}

TEST(StuckBoard, ARefillThatLeavesNoGroupIsShuffledIntoOneWithoutSpendingAMove) {
  GameHarness game;
  game.Advance(1.0);
  ASSERT_TRUE(game.Click("startButton"));
  game.Advance(3.0);
  auto& grid = *Grid::Singleton;
  // Deal the settled board again as rows without two equal neighbours, and one pair in the top row.
  for (auto& ref : grid.gems) {
    Gem& gem = *ref;
    gem.value =
        (gem.cell.y % 2 == 0 ? std::vector{0, 1, 2, 3, 4, 0, 1, 2} : std::vector{3, 4, 0, 1, 2, 3, 4, 0})[gem.cell.x];
    gem.isTarget = false;
  }
  grid.GetGem({1, 8})->value = grid.GetGem({2, 8})->value;
  ASSERT_TRUE(HasGroup(game.State()));
  const int moves = State::Singleton->moves();

  // At this moment the refill's draws give the two new gems no equal neighbour.
  game.Advance(2.0);
  ASSERT_TRUE(game.TapCell(1, 8));
  // What the board holds before anything settles: the new gems are in, and have taken their look
  // (the target flag is drawn in their Start).
  for (int frame = 0; frame < 120 && game.State()["board"]["gems"].size() < 72u; ++frame) game.engine().Step(1.0 / 60);
  for (int frame = 0; frame < 2; ++frame) game.engine().Step(1.0 / 60);
  const auto dealt = CountByValue(game.State());
  const bool stuck = !HasGroup(game.State());
  game.Advance(4.0);
  const auto settled = game.State();
  EXPECT_TRUE(HasGroup(settled)) << "stuck with " << settled["moves"]
                                 << " moves and no group: " << settled["board"]["gems"].dump();
  EXPECT_EQ(settled["moves"].get<int>(), moves - 1) << "only the blast spent a move";
  EXPECT_EQ(settled["board"]["gems"].size(), 72u);
  EXPECT_TRUE(settled["windows"].empty());
  EXPECT_TRUE(stuck) << "the refill made a group: this layout no longer shows the fault";
  EXPECT_EQ(CountByValue(settled), dealt) << "each gem keeps its value and target flag";
  EXPECT_EQ(grid.shuffleCount, 1);
}

}  // namespace
}  // namespace brisolia::testing
