// A settled board without a group of two is shuffled in place, so the player is never stuck with moves left.
#include <algorithm>
#include <map>
#include <set>

#include "board/BoardFixture.h"
#include "platform/Random.h"

namespace brisolia::testing {
namespace {

class ShuffleTest : public BoardFixture {
 protected:
  ShuffleTest() { grid().shuffleWhenStuck = true; }

  struct Look {
    int value;
    bool isTarget;
  };
  std::map<Gem*, Look> Looks() {
    std::map<Gem*, Look> looks;
    for (auto& ref : grid().gems) looks[ref.get()] = {ref->value, ref->isTarget};
    return looks;
  }
  std::set<std::pair<int, int>> Cells() {
    std::set<std::pair<int, int>> cells;
    for (auto& ref : grid().gems) cells.insert({ref->cell.x, ref->cell.y});
    return cells;
  }
};

TEST_F(ShuffleTest, SettledBoardWithoutAGroupShufflesOnceKeepingEveryGemsValueAndTargetFlag) {
  const auto level = Level(NoPairs(), {2});
  state().Init(level);
  Advance(1.05);  // the layout's gems are falling in
  ASSERT_EQ(grid().gems.size(), 72u);
  // Some gems carry the target look; the shuffle must not take it from them.
  for (auto& ref : grid().gems)
    if (ref->value == 2 && ref->cell.x % 2 == 0) ref->isTarget = true;
  const auto looks = Looks();
  const auto cellsBefore = Cells();
  EXPECT_FALSE(grid().IsSettled());
  EXPECT_EQ(grid().shuffleCount, 0) << "no shuffle while gems fall";
  for (auto& ref : grid().gems) EXPECT_EQ(ref->value, level.values[ref->cell.y][ref->cell.x]);

  Advance(2.0);
  EXPECT_EQ(grid().shuffleCount, 1);
  EXPECT_TRUE(grid().HasGroup());
  EXPECT_EQ(Looks().size(), looks.size());
  for (auto& [gem, look] : Looks()) {
    ASSERT_TRUE(looks.count(gem)) << "the shuffle keeps the same gems";
    EXPECT_EQ(look.value, looks.at(gem).value);
    EXPECT_EQ(look.isTarget, looks.at(gem).isTarget);
  }
  EXPECT_EQ(Cells(), cellsBefore) << "every cell keeps exactly one gem";
  int moved = 0;
  for (auto& ref : grid().gems) moved += ref->value != level.values[ref->cell.y][ref->cell.x];
  EXPECT_GT(moved, 0);

  Advance(3.0);
  EXPECT_EQ(grid().shuffleCount, 1) << "a board with a group is left alone";
  EXPECT_TRUE(grid().IsSettled());
  for (auto& ref : grid().gems) {
    const Vec3 want = grid().GetWorldCellPosition(ref->cell);
    EXPECT_NEAR(ref->gameObject().position().x, want.x, 0.02f);
    EXPECT_NEAR(ref->gameObject().position().y, want.y, 0.02f);
  }
  EXPECT_EQ(state().moves(), 72) << "a shuffle spends no move";
}

TEST_F(ShuffleTest, BoardWithAGroupOrOutOfMovesIsNotShuffledUntilExtraMovesArrive) {
  auto rows = NoPairs();
  rows[0][1] = rows[0][0];  // one pair in the top row
  Play(Level(rows));
  Advance(4.0);
  EXPECT_EQ(grid().shuffleCount, 0);

  // The pair is blasted with the last move: the board left has no group, and the offer is the way on.
  while (state().moves() > 1) state().SubMove();
  Random::InitState(3);
  TapCell(0, 8);
  Advance(3.0);
  ASSERT_EQ(state().moves(), 0);
  ASSERT_FALSE(grid().HasGroup()) << "this seed's refill makes no group";
  EXPECT_EQ(grid().shuffleCount, 0) << "no shuffle at 0 moves";
  Advance(1.0);  // every body asleep
  EXPECT_GT(engine->QuietUntil(), engine->time() + 10) << "a check that waits for moves lets the clock jump";

  state().AddMoves(20);
  EXPECT_EQ(engine->SkipQuietFrames(engine->time() + 10), 0) << "the shuffle is due at the next fixed step";
  Advance(0.1);
  EXPECT_EQ(grid().shuffleCount, 1);
  EXPECT_TRUE(grid().HasGroup());
}

TEST(ShuffleTable, ShuffleAlwaysLeavesAGroupWhenTheGemsCanFormOne) {
  // One row of cells: only two gems share a value, so a random deal often leaves them apart.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    BoardWorld w;
    w.grid().shuffleWhenStuck = true;
    std::vector<std::string> rows(9, "########");
    rows[8] = "0123450#";
    Random::InitState(static_cast<int>(seed));
    w.Play(BoardWorld::Level(rows));
    w.Advance(1.0);
    EXPECT_EQ(w.grid().shuffleCount, 1);
    EXPECT_TRUE(w.grid().HasGroup());
    EXPECT_EQ(w.grid().gems.size(), 7u);
  }
  // No two gems alike: nothing can be made, nothing moves, and the check does not spin.
  BoardWorld w;
  w.grid().shuffleWhenStuck = true;
  std::vector<std::string> rows(9, "########");
  rows[8] = "012345##";
  w.Play(BoardWorld::Level(rows));
  w.Advance(1.0);
  EXPECT_EQ(w.grid().shuffleCount, 0);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(w.At(x, 0)->value, x);
}

}  // namespace
}  // namespace brisolia::testing
