#include <algorithm>

#include "board/ClickFx.h"
#include "board/BoardFixture.h"

namespace brisolia::testing {
namespace {

using TapTest = BoardFixture;

// Two equal gems side by side at the bottom left; nothing else touches its equal.
std::vector<std::string> PairAtBottomLeft() {
  auto rows = BoardFixture::NoPairs();
  rows[8] = "00234501";
  return rows;
}

TEST_F(TapTest, PairBlastsBothSpendsOneMoveAndEarnsRevenue) {
  Play(Level(PairAtBottomLeft()));
  Ref<Gem> left = At(0, 0), right = At(1, 0), above = At(0, 1);

  TapCell(1, 0);

  EXPECT_EQ(At(0, 0), nullptr);
  EXPECT_EQ(At(1, 0), nullptr);
  EXPECT_EQ(state().moves(), 71);
  EXPECT_FLOAT_EQ(state().goldRevenue(), 0.14f);
  ASSERT_EQ(Plays("Sounds/GemDestroy"), 1);
  EXPECT_FLOAT_EQ(engine->audio().played().back().volume, 0.32f);
  EXPECT_EQ(ClickFx::Singleton->list.size(), 2u);

  Advance(0.15);  // the pause before the fall
  EXPECT_EQ(above->cell, (CellPos{0, 0}));
  EXPECT_EQ(grid().gems.size(), 72u);
  Advance(0.3);
  EXPECT_FALSE(left);
  EXPECT_FALSE(right);
}

TEST_F(TapTest, LShapedGroupBlastsWholeWhileCornerNeighbourStays) {
  // The group: (0,0) (1,0) (2,0) (0,1) (0,2); (3,1) touches (2,0) only at a corner.
  auto rows = NoPairs();
  rows[8] = "55534501";
  rows[7] = "54151234";
  rows[6] = "51234501";
  Play(Level(rows));
  Gem* corner = At(3, 1);
  ASSERT_EQ(corner->value, 5);

  TapCell(0, 2);

  for (CellPos c : {CellPos{0, 0}, CellPos{1, 0}, CellPos{2, 0}, CellPos{0, 1}, CellPos{0, 2}})
    EXPECT_EQ(At(c.x, c.y), nullptr) << c.x << "," << c.y;
  EXPECT_EQ(At(3, 1), corner);
  EXPECT_EQ(grid().gems.size(), 72u - 5);
  EXPECT_FLOAT_EQ(state().goldRevenue(), 5 * 0.07f);
  EXPECT_EQ(state().moves(), 71);
}

TEST(TapTable, LoneGemOnlyPlaysTheInvalidSound) {
  struct Case {
    int sounds;
    int invalidPlays;
  };
  // 2 is no value the switch stores; it shows as off, so the sounds keep quiet too.
  for (Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
    SCOPED_TRACE(c.sounds);
    BoardWorld w;
    w.prefs->SetInt("switch_sounds", c.sounds);
    w.Play(BoardWorld::Level(BoardWorld::NoPairs()));
    Gem* gem = w.At(4, 4);

    w.TapCell(4, 4);

    EXPECT_EQ(w.At(4, 4), gem);
    EXPECT_EQ(w.Plays("Sounds/GemInvalid"), c.invalidPlays);
    EXPECT_EQ(w.engine->audio().played().size(), static_cast<size_t>(c.invalidPlays));
    if (c.invalidPlays) {
      EXPECT_FLOAT_EQ(w.engine->audio().played().back().volume, 0.18f);
    }
    EXPECT_EQ(gem->audioSource->enabled(), c.invalidPlays > 0);
    EXPECT_EQ(w.state().moves(), 72);
    EXPECT_FLOAT_EQ(w.state().goldRevenue(), 0);
  }
}

TEST_F(TapTest, TapsAreIgnoredAtZeroMoves) {
  Play(Level(PairAtBottomLeft()));
  state().AddMoves(-72);

  TapCell(0, 0);

  EXPECT_NE(At(0, 0), nullptr);
  EXPECT_EQ(state().moves(), 0);
  EXPECT_TRUE(engine->audio().played().empty());
}

TEST_F(TapTest, TapsOutsideTheBoardAreIgnored) {
  Play(Level(PairAtBottomLeft()));
  for (CellPos c : {CellPos{-1, 0}, CellPos{0, -1}, CellPos{8, 0}, CellPos{0, 9}}) TapCell(c.x, c.y);
  EXPECT_EQ(state().moves(), 72);
  EXPECT_EQ(grid().gems.size(), 72u);
}

// The last move completes the last target: the win is reported inside the blast, so no offer follows.
TEST(TapTable, LastMoveThatCompletesTheTargetsWinsInsteadOfRunningOut) {
  struct Case {
    bool targetInGroup;
    int wins, offers;
  };
  for (Case c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
    SCOPED_TRACE(c.targetInGroup);
    BoardWorld w;
    w.Play(BoardWorld::Level(PairAtBottomLeft(), {0}));
    w.state().targets()[0]->count = 1;
    w.state().AddMoves(1 - w.state().moves());
    w.At(0, 0)->isTarget = c.targetInGroup;

    w.TapCell(0, 0);

    EXPECT_EQ(w.state().moves(), 0);
    EXPECT_EQ(w.gameOver().winCalls, c.wins);
    EXPECT_EQ(w.outOfMoves().showCalls, c.offers);
    EXPECT_EQ(w.analytics->Count("level_completed"), c.wins);
    EXPECT_TRUE(w.state().gameOver());
  }
}

}  // namespace
}  // namespace brisolia::testing
