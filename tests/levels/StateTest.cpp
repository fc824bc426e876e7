/*
 * Drives the rules of a running level through the board fixture: moves, revenue, target counts and
 * the chance per level. Play has to start a level before state() is used; the outcome is then read
 * from the state itself and from call counters on the out-of-moves and game-over screens.
 */
#include "board/BoardFixture.h"

namespace brisolia::testing {
namespace {

using StateTest = BoardFixture;

// Levels count from 0. The cases sit on the borders of each band: 72 up to level 9 except 58 at
// level 1, 80 from 10 to 49, 82 from 50.
TEST(StateRules, BaseChanceByLevel) {
  struct Case {
    int level, chance;
  };
  for (Case c :
       {Case{0, 72}, Case{1, 58}, Case{2, 72}, Case{9, 72}, Case{10, 80}, Case{49, 80}, Case{50, 82}, Case{719, 82}})
    EXPECT_EQ(State::GetBaseChance(c.level), c.chance) << c.level;
}

TEST_F(StateTest, InitStartsWithFullMovesNoRevenueAndFifteenPerTarget) {
  Play(Level(NoPairs(), {3, 5}));
  ASSERT_EQ(state().targets().size(), 2u);
  EXPECT_EQ(state().targets()[0]->value, 3);
  EXPECT_EQ(state().targets()[1]->value, 5);
  EXPECT_EQ(state().targets()[0]->count, 15);
  EXPECT_EQ(state().targets()[1]->count, 15);
  EXPECT_EQ(state().moves(), 72);
  EXPECT_FLOAT_EQ(state().goldRevenue(), 0);
  EXPECT_EQ(state().baseChance, 72);
}

// A level starts with 72 moves, so 71 leave one and the next opens the offer.
TEST_F(StateTest, LastMoveOpensTheOfferOnceAndExtraMovesReopenIt) {
  Play(Level(NoPairs(), {3}));
  for (int i = 0; i < 71; ++i) state().SubMove();
  EXPECT_EQ(outOfMoves().showCalls, 0);
  state().SubMove();
  EXPECT_EQ(outOfMoves().showCalls, 1);
  EXPECT_TRUE(state().gameOver());

  state().AddMoves(20);
  EXPECT_FALSE(state().gameOver());
  for (int i = 0; i < 19; ++i) state().SubMove();
  EXPECT_EQ(outOfMoves().showCalls, 1);
  state().SubMove();
  EXPECT_EQ(outOfMoves().showCalls, 2);
  EXPECT_EQ(gameOver().winCalls, 0);
}

// Only the first target of a value is ever counted down, even once it is at zero. Each call checks
// all counts, whatever value it was given.
TEST_F(StateTest, RemoveTargetCountsTheFirstMatchingTargetDownToZeroAndWinsOnce) {
  Play(Level(NoPairs(), {2, 2}));
  for (int i = 0; i < 20; ++i) state().RemoveTarget(2);
  EXPECT_EQ(state().targets()[0]->count, 0);
  EXPECT_EQ(state().targets()[1]->count, 15);
  EXPECT_EQ(gameOver().winCalls, 0);
  state().targets()[1]->count = 0;
  state().RemoveTarget(4);  // no target of that value, yet every count is 0 now
  EXPECT_EQ(gameOver().winCalls, 1);
  state().RemoveTarget(2);
  EXPECT_EQ(gameOver().winCalls, 1);
}

TEST_F(StateTest, CanBeTargetOnlyForOpenTargets) {
  Play(Level(NoPairs(), {3, 5}));
  for (int i = 0; i < 15; ++i) state().RemoveTarget(3);
  EXPECT_FALSE(state().CanBeTarget(3));
  EXPECT_TRUE(state().CanBeTarget(5));
  EXPECT_FALSE(state().CanBeTarget(1));
  for (int i = 0; i < 15; ++i) state().RemoveTarget(5);
  EXPECT_FALSE(state().CanBeTarget(5));
  EXPECT_EQ(gameOver().winCalls, 1);
}

TEST_F(StateTest, RestartResetsTheRulesAndKeepsTheLevel) {
  Play(Level(NoPairs(), {1}));
  state().SubMove();
  state().AddRevenue(0.5f);
  state().RemoveTarget(1);
  const auto oldTarget = state().targets()[0];

  state().ReInit();

  EXPECT_EQ(state().moves(), 72);
  EXPECT_FLOAT_EQ(state().goldRevenue(), 0);
  ASSERT_EQ(state().targets().size(), 1u);
  // ReInit builds new target records, so pointers taken before it no longer follow the state.
  EXPECT_NE(state().targets()[0], oldTarget);
  EXPECT_EQ(state().targets()[0]->count, 15);
  Advance(2.0);
  EXPECT_EQ(grid().gems.size(), 72u);
}

}  // namespace
}  // namespace brisolia::testing
