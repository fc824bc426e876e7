/*
 * Puts booster pieces on a real board and checks which gems each kind clears, what gold that
 * earns, and the sound, camera shake and header that go with it. Fire is the main tool: it
 * compares the occupied cells before and after a single frame, so the difference is what the piece
 * removed. The bursts in the shared ClickFx list then show how many gems went and which went
 * first. One test starts from the button instead and covers the path from tap to refill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/ClickFx.h"
#include "boosters/BoosterFactory.h"
#include "boosters/BoosterStore.h"
#include "boosters/LevelScreenWorld.h"
#include "boosters/Spinner.h"
#include "levels/Alert.h"
#include "levels/LevelHeader.h"
#include "platform/ParticleSystem.h"
#include "platform/ui/Label.h"

namespace brisolia::testing {
namespace {

using Cells = std::set<std::pair<int, int>>;

// References that no longer lead to a gem are skipped, so only living gems count.
Cells GemCells(Grid& grid) {
  Cells cells;
  for (auto& ref : grid.gems)
    if (auto* gem = ref.get()) cells.insert({gem->cell.x, gem->cell.y});
  return cells;
}

// set_difference needs both ranges in the same sorted order, which std::set provides. Cells found
// only in the second set are ignored, so a newly arrived gem does not show up in the result.
Cells Missing(const Cells& before, const Cells& after) {
  Cells out;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(out, out.end()));
  return out;
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

// The square root is left out because only the order of distances matters.
float Distance2(Vec3 a, Vec3 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/// The first burst of the blast belongs to the gem at `firedAt` (bursts sit a little off their gem).
void ExpectFirstBurstAt(CellPos firedAt, const Cells& cleared, Grid& grid) {
  ASSERT_FALSE(ClickFx::Singleton->list.empty());
  const Vec3 burst = ClickFx::Singleton->list[0]->gameObject().position();
  CellPos nearest{-1, -1};
  float best = 1e9f;
  // Only cleared cells compete and the nearest wins, so a burst may sit off its gem as long as no
  // other cleared cell is closer.
  for (auto [x, y] : cleared)
    if (float d = Distance2(burst, grid.GetWorldCellPosition({x, y})); d < best) {
      best = d;
      nearest = {x, y};
    }
  EXPECT_EQ(nearest, firedAt);
}

/// Fires a piece at a cell and lets it run its first update; returns the cells it cleared.
Cells Fire(BoosterWorld& w, BoosterType type, CellPos cell) {
  // The piece fires on its first update, which is the single frame run below. A longer advance
  // would let new gems fill the gaps and hide cells that were cleared.
  const Cells before = GemCells(w.grid());
  BoosterFactory::Singleton->Create(type, cell);
  w.Advance(1.0 / 60);
  return Missing(before, GemCells(w.grid()));
}

TEST(BoosterPiecesTable, BombClearsTheGemsThatExistInItsBlock) {
  auto holes = BoardWorld::NoPairs();
  // Rows are listed from the top, so cell (x, y) is holes[8 - y][x]; y = 5 lands in row 3, counted
  // from 0.
  holes[8 - 5][3] = '#';  // (3, 5)
  holes[8 - 3][5] = '#';  // (5, 3)
  holes[8 - 4][5] = '#';  // (5, 4)
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    CellPos at;
    Cells cleared;
  };
  // The blast is a 3 by 3 block cut by the board's edges and by holes: 9 gems in the middle, 6 at
  // an edge, 4 in a corner, and 9 - 3 = 6 beside the three holes.
  const std::vector<Case> cases = {
      {"bottom left corner", BoardWorld::NoPairs(), {0, 0}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"top right corner", BoardWorld::NoPairs(), {7, 8}, {{7, 8}, {6, 8}, {7, 7}, {6, 7}}},
      {"left edge", BoardWorld::NoPairs(), {0, 4}, {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}}},
      {"middle",
       BoardWorld::NoPairs(),
       {4, 4},
       {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}},
      {"next to holes", holes, {4, 4}, {{3, 3}, {3, 4}, {4, 3}, {4, 4}, {4, 5}, {5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoosterWorld w;
    w.Play(BoardWorld::Level(c.rows));
    EXPECT_EQ(Fire(w, BoosterType::Bomb, c.at), c.cleared);
    // Each gem earns 0.07, so a corner gives 0.28 and a full block 0.63.
    EXPECT_NEAR(w.state().goldRevenue(), 0.07f * static_cast<float>(c.cleared.size()), 1e-5f);
    ASSERT_EQ(ClickFx::Singleton->list.size(), c.cleared.size());  // each gem once
    ExpectFirstBurstAt(c.at, c.cleared, w.grid());
  }
}

TEST_F(BoosterFixture, DynamiteClearsExactlyOneGemForSevenHundredthsOfGold) {
  Play(Level(NoPairs()));
  EXPECT_EQ(Fire(*this, BoosterType::Dynamite, {3, 6}), (Cells{{3, 6}}));
  EXPECT_FLOAT_EQ(state().goldRevenue(), 0.07f);
  EXPECT_EQ(screen.header->revenueText->text, "+0.1");
}

TEST_F(BoosterFixture, PieceStandsOnItsCellUntilItsFirstUpdateThenRemovesItself) {
  Play(Level(NoPairs()));
  const size_t children = grid().container->children().size();
  BoosterFactory::Singleton->Create(BoosterType::Spinner, {2, 3});

  ASSERT_EQ(grid().container->children().size(), children + 1);
  // Held as a Ref because that reads as empty once the object is destroyed, which the check after
  // the first update relies on.
  Ref<GameObject> piece = grid().container->children().back().get();
  EXPECT_EQ(piece->name, "Spinner");
  ExpectNear(piece->localPosition(), {2 * 1.2f, 3 * 1.2f, 1});
  EXPECT_FLOAT_EQ(piece->localPosition().z, 1);
  EXPECT_NE(At(2, 3), nullptr);  // nothing fired yet

  Advance(1.0 / 60);
  EXPECT_FALSE(piece);
  EXPECT_EQ(At(2, 3), nullptr);
}

TEST_F(BoosterFixture, SpinnerClearsEveryGemOfTheValueOnceFiredAtGemFirst) {
  Play(Level(NoPairs(), {2}));
  // The value-2 gem furthest down the board's list, so that "first" means something.
  Gem* firedAt = nullptr;
  Cells twos;
  int targets = 0;
  for (auto& ref : grid().gems) {
    Gem* gem = ref.get();
    if (gem->value != 2) continue;
    firedAt = gem;
    twos.insert({gem->cell.x, gem->cell.y});
    // Marks the third, sixth, ninth and so on, so the blast holds both sorts and ordinary gems can
    // be seen not to lower the target count.
    if (twos.size() % 3 == 0) {
      gem->isTarget = true;
      ++targets;
    }
  }
  ASSERT_GT(twos.size(), 8u);
  // Were this the first gem in the list, plain list order would also put its burst first, and the
  // last check would prove nothing.
  ASSERT_NE(firedAt, grid().gems[0].get());
  const CellPos cell = firedAt->cell;

  EXPECT_EQ(Fire(*this, BoosterType::Spinner, cell), twos);

  EXPECT_NEAR(state().goldRevenue(), 0.07f * static_cast<float>(twos.size()), 1e-5f);
  // The count starts at 15 and drops by the marked gems alone; nine twos would hold 3 of them and
  // leave 12.
  EXPECT_EQ(state().targets()[0]->count, 15 - targets);
  ASSERT_EQ(ClickFx::Singleton->list.size(), twos.size());
  ExpectFirstBurstAt(cell, twos, grid());
}

TEST_F(BoosterFixture, PieceAtAnEmptyCellClearsNothingAndStillGoes) {
  auto rows = NoPairs();
  rows[8 - 2][2] = '#';
  Play(Level(rows));
  for (BoosterType type : {BoosterType::Dynamite, BoosterType::Spinner}) {
    EXPECT_TRUE(Fire(*this, type, {2, 2}).empty());
  }
  EXPECT_FLOAT_EQ(state().goldRevenue(), 0);
  EXPECT_EQ(grid().container->GetComponentInChildren<Spinner>(), nullptr);
}

TEST_F(BoosterFixture, NoBoosterBlastShowsThePraiseHoweverBig) {
  Play(Level(NoPairs()));
  for (auto& ref : grid().gems) ref->initial = false;  // as if every gem had dropped in during play
  auto praises = [] {
    int n = 0;
    for (auto& text : Alert::Singleton->gameObject().children()) n += text->name == "praise";
    return n;
  };

  EXPECT_EQ(Fire(*this, BoosterType::Spinner, {0, 0}).size(), 14u);
  Advance(1.0);  // refilled
  for (auto& ref : grid().gems) ref->initial = false;
  EXPECT_EQ(Fire(*this, BoosterType::Bomb, {4, 4}).size(), 9u);
  Advance(0.05);
  EXPECT_EQ(praises(), 0);

  // The same board would praise a tapped blast of that size.
  std::vector<Ref<Gem>> eight(grid().gems.begin(), grid().gems.begin() + 8);
  // Eight gems, fewer than the 14 and 9 above, already bring a praise, so the zero before was not
  // due to small blasts.
  grid().DestroyGems(eight, true);
  EXPECT_EQ(praises(), 1);
}

TEST_F(BoosterFixture, TappedSpinnerSpendsNoMoveAndRefreshesTheHeader) {
  Play(Level(NoPairs()));
  ClickBooster(BoosterType::Spinner);
  Advance(0.5);

  TapCell(1, 0);  // a gem of value 1; fourteen of them on the board
  Advance(1.0 / 60);

  // One frame after the tap nothing is refilled yet: 72 - 14 = 58.
  EXPECT_EQ(grid().gems.size(), 72u - 14);
  EXPECT_EQ(state().moves(), 72);
  EXPECT_EQ(screen.header->movesText->text, "72");
  EXPECT_EQ(screen.header->revenueText->text, "+1.0");  // 14 x 0.07 = 0.98
  EXPECT_EQ(BoosterStore::Singleton().spinners(), 4);
  Advance(2);
  EXPECT_EQ(grid().gems.size(), 72u);  // refilled
}

}  // namespace
}  // namespace brisolia::testing

namespace brisolia::testing {
namespace {

TEST(BoosterPiecesTable, EachBoosterHasItsOwnSoundAndShakesTheView) {
  struct Case {
    BoosterType type;
    const char* sound;
  };
  for (const Case& c : {Case{BoosterType::Bomb, "Sounds/Bomb"}, Case{BoosterType::Dynamite, "Sounds/Dynamite"},
                        Case{BoosterType::Spinner, "Sounds/Spinner"}}) {
    SCOPED_TRACE(c.sound);
    BoosterWorld w;
    w.Play(BoardWorld::Level(BoardWorld::NoPairs()));
    // Read before the piece exists, since the shake moves the camera and must end on exactly these
    // coordinates.
    const Vec3 rest = w.engine->camera().position;
    BoosterFactory::Singleton->Create(c.type, {4, 4});
    w.Advance(3.0 / 60);
    EXPECT_EQ(w.Plays(c.sound), 1);
    EXPECT_NE(w.engine->camera().position.x, rest.x) << "the view shakes";
    w.Advance(0.5);
    EXPECT_EQ(w.engine->camera().position.x, rest.x) << "and settles back exactly";
    EXPECT_EQ(w.engine->camera().position.y, rest.y);
  }
}

}  // namespace
}  // namespace brisolia::testing
