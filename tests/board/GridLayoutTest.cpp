/*
 * Follows a board through its arrival, restart, level change and menu, and checks that tiles, gems
 * and container are swapped at the right moments. On Init the tiles stand at once while the gems
 * come a second later, so the tests advance the clock to just before and just after a change. Refs
 * copied before a change serve as witnesses: they show whether an old gem or container is kept,
 * still leaving or gone.
 */
#include <algorithm>

#include "board/BoardFixture.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"

namespace brisolia::testing {
namespace {

using GridLayoutTest = BoardFixture;

// Refs are compared and not addresses, since a gem object may be reused and a ref to its former
// life does not equal one to the new.
bool Shares(const std::vector<Ref<Gem>>& a, const std::vector<Ref<Gem>>& b) {
  return std::any_of(a.begin(), a.end(),
                     [&](const Ref<Gem>& g) { return std::find(b.begin(), b.end(), g) != b.end(); });
}

// Counts by name because the gems hang in the same container as the tiles.
size_t Tiles(GameObject& container) {
  return std::count_if(container.children().begin(), container.children().end(),
                       [](auto& c) { return c->name == "Cell"; });
}

TEST_F(GridLayoutTest, LayoutBuildsTilesAtOnceAndDropsTheGemsAfterOneSecond) {
  auto rows = NoPairs();
  // Text rows run from the top down and y from the bottom up, so rows[8][3] is cell (3,0) and
  // rows[0][7] is (7,8). That leaves 72 - 2 = 70 cells.
  rows[8][3] = '#';
  rows[0][7] = '#';
  state().Init(Level(rows));

  EXPECT_EQ(Tiles(*grid().container), 70u);
  EXPECT_EQ(grid().emptyCells, (std::vector<CellPos>{{3, 0}, {7, 8}}));
  EXPECT_TRUE(grid().gems.empty());
  Advance(0.95);
  EXPECT_TRUE(grid().gems.empty());
  while (grid().gems.empty() && engine->time() < 1.1) engine->Step(1.0 / 60);
  EXPECT_NEAR(engine->time(), 1.0, 1e-6);
  ASSERT_EQ(grid().gems.size(), 70u);
  EXPECT_EQ(At(3, 0), nullptr);
  EXPECT_TRUE(At(0, 0)->initial);
  // Row y starts at 1.2 (y + 9): the layout drops in as one block.
  EXPECT_FLOAT_EQ(At(2, 4)->gameObject().position().y, 1.2f * (4 + 9));
  EXPECT_EQ(grid().GetGem({8, 0}), nullptr);
  EXPECT_EQ(grid().GetGem({0, -1}), nullptr);
}

TEST_F(GridLayoutTest, RestartDropsTheOldGemsOutBelowAndTheSameLayoutInAgain) {
  auto rows = NoPairs();
  rows[4][4] = '#';
  Play(Level(rows));
  const auto old = grid().gems;
  Ref<Gem> sample = At(1, 1);
  auto* mask = grid().bottomMask.get();

  state().ReInit();
  EXPECT_TRUE(mask->enabled());
  Advance(0.32);
  EXPECT_TRUE(grid().gems.empty());
  // The old gems have left the list but still fall: this one started in row 1 and heads for row 1
  // - 9 = -8.
  EXPECT_FLOAT_EQ(sample->body->target().y, grid().GetWorldCellPosition({1, 1 - 9}).y);
  Advance(1.4);
  EXPECT_EQ(grid().gems.size(), 71u);
  EXPECT_FALSE(Shares(grid().gems, old));
  EXPECT_FALSE(mask->enabled());
  EXPECT_EQ(grid().emptyCells, (std::vector<CellPos>{{4, 4}}));
  EXPECT_EQ(Tiles(*grid().container), 71u);
  for (auto& g : old) EXPECT_FALSE(g);
  EXPECT_EQ(state().moves(), 72);
}

TEST_F(GridLayoutTest, ATapOnTheBoardARestartIsTakingAwaySpendsNothingAndLeavesOneGemACell) {
  // Before: the blast of a leaving gem refilled the emptied board, the layout then dropped in
  // over that refill (two gems a cell, a board that never settles) and the new try lost a move.
  auto rows = NoPairs();
  rows[0][1] = rows[0][0];  // one pair in the top row
  for (double after : {0.0, 0.25, 0.31, 1.0}) {
    SCOPED_TRACE(::testing::Message() << "tap " << after << " s into the restart");
    Play(Level(rows));
    state().ReInit();
    Advance(after);
    TapCell(0, 8);
    TapCell(1, 8);
    Advance(3.0);
    EXPECT_EQ(state().moves(), 72);
    ASSERT_EQ(grid().gems.size(), 72u);
    std::vector<int> perCell(72, 0);
    for (auto& ref : grid().gems) ++perCell[static_cast<size_t>(ref->cell.y * 8 + ref->cell.x)];
    // A total of 72 gems could still hide a doubled cell and an empty one, so each of the 72
    // counters must be exactly 1.
    EXPECT_EQ(std::count(perCell.begin(), perCell.end(), 1), 72);
    EXPECT_TRUE(grid().IsSettled());
    for (auto& ref : grid().gems) EXPECT_EQ(ref->value, rows[8 - ref->cell.y][ref->cell.x] - '0') << "the layout";
  }
}

TEST_F(GridLayoutTest, NextLevelSlidesTheOldBoardOutAndKeepsNoOldGem) {
  Play(Level(NoPairs()));
  const auto old = grid().gems;
  Ref<GameObject> oldContainer = grid().container;

  state().NextLevel();

  EXPECT_TRUE(grid().gems.empty());
  // The new container takes over at once and starts off to the side at x 15, while the old one
  // lives on and goes between 0.95 s and 1.05 s.
  EXPECT_FALSE(grid().container == oldContainer);
  EXPECT_FLOAT_EQ(grid().container->position().x, 15);
  Advance(0.95);
  EXPECT_TRUE(oldContainer);
  EXPECT_TRUE(grid().gems.empty());
  Advance(0.1);
  EXPECT_FALSE(oldContainer);
  EXPECT_EQ(grid().gems.size(), 72u);
  EXPECT_FALSE(Shares(grid().gems, old));
  for (auto& g : old) EXPECT_FALSE(g);
  Advance(0.5);
  EXPECT_NEAR(grid().container->position().x, -0.18f, 1e-4f);
  ASSERT_FALSE(analytics->entries.empty());
  EXPECT_EQ(analytics->entries.back().property, "level");
  EXPECT_EQ(analytics->entries.back().value, "0");
}

TEST_F(GridLayoutTest, MenuClearsTheBoardAndShowReusesTheEmptyContainer) {
  Play(Level(NoPairs()));
  Ref<GameObject> container = grid().container;

  Menu::Singleton->OpenMenu();
  Advance(0.65);

  ASSERT_TRUE(container);
  EXPECT_TRUE(container->children().empty());
  EXPECT_TRUE(grid().gems.empty());
  grid().Show(0);
  // The ref was taken before the menu opened, so its jump to 15 shows that Show uses the same
  // container again.
  EXPECT_FLOAT_EQ(container->position().x, 15);
  Advance(0.65);
  EXPECT_NEAR(container->position().x, -0.18f, 1e-4f);
  EXPECT_NEAR(container->position().y, -1.28f, 1e-4f);
}

TEST_F(GridLayoutTest, LayoutSmallerThanTheBoardIsRefusedWithALogLine) {
  allowErrors = true;
  auto rows = NoPairs();
  rows.pop_back();
  state().Init(Level(rows));
  Advance(kSettle);
  EXPECT_TRUE(grid().gems.empty());
  // The layout is refused as a whole: eight of nine rows are there, yet not one tile is built.
  EXPECT_EQ(Tiles(*grid().container), 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("does not cover"), std::string::npos);
}

}  // namespace
}  // namespace brisolia::testing

namespace brisolia::testing {
namespace {

TEST_F(GridLayoutTest, ARestartShowsTheOldGemsLeavingAndTheTilesAlive) {
  Play(Level(NoPairs()));
  Ref<Gem> leaving = At(2, 2);
  state().ReInit();
  Advance(0.36);  // the old gems are on their way out
  ASSERT_TRUE(leaving);
  EXPECT_LT(leaving->gameObject().localScale.x, 0.95f) << "they shrink as they go";
  // Until the new gems come, some tile is always moving.
  int stillFrames = 0;
  for (int frame = 0; frame < 45; ++frame) {
    Advance(1.0 / 60);
    bool moving = false;
    // A tile counts as moving while it is smaller than its full size of 1. Over these 45 frames,
    // 0.75 s, at most three may find no tile shrunk.
    for (auto& child : grid().container->children()) moving |= child->name == "Cell" && child->localScale.x < 0.999f;
    stillFrames += !moving;
  }
  EXPECT_LE(stillFrames, 3);
  Advance(2.0);
  for (auto& child : grid().container->children()) {
    if (child->name == "Cell") {
      EXPECT_FLOAT_EQ(child->localScale.x, 1.f);
    }
  }
}

}  // namespace
}  // namespace brisolia::testing
