#include <algorithm>

#include "board/BoardFixture.h"
#include "board/ClickFx.h"

#include <cmath>

#include "platform/ParticleSystem.h"
#include "platform/SpriteRenderer.h"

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

TEST(TapTable, ABlastsGemsGoTogetherAtTheEndOfTheirPopEvenWhenTheAttemptEnds) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "the attempt ends at once" : "the attempt goes on");
    BoardWorld w;
    w.Play(BoardWorld::Level(PairAtBottomLeft()));
    Ref<Gem> left = w.At(0, 0), right = w.At(1, 0);
    Ref<Gem> above = w.At(0, 1);

    w.TapCell(1, 0);
    if (leave) w.state().EndAttempt();
    // 0.28 s is the 17th frame of 1/60 s: both are there through the 16th and gone with the 17th.
    for (int frame = 0; frame < 16; ++frame) w.engine->Step(1.0 / 60);
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    w.engine->Step(1.0 / 60);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    // What is left of the blast belongs to the attempt: ended, nothing falls into the gap.
    EXPECT_EQ(above->cell, (leave ? CellPos{0, 1} : CellPos{0, 0}));
  }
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
    EXPECT_EQ(gem->audioSource && gem->audioSource->enabled(), c.invalidPlays > 0);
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

namespace brisolia::testing {
namespace {

TEST(TapTable, BiggerGroupsSoundBiggerAndThrowMoreShards) {
  struct Case {
    int width;  ///< a row of this many 0s along the bottom
    const char* sound;
    int shards;  ///< per gem
  };
  const Case cases[] = {{2, "Sounds/GemDestroy", 10},
                        {4, "Sounds/GemDestroy", 10},
                        {5, "Sounds/GemDestroyBig", 11},
                        {8, "Sounds/GemDestroyBig", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    BoardWorld w;
    auto rows = BoardWorld::NoPairs();
    // Row 0 is "01234501": make its first `width` cells 0 and keep its other cells apart from them.
    std::string bottom = "01234501";
    for (int x = 0; x < c.width; ++x) bottom[x] = '0';
    if (c.width < 8 && bottom[c.width] == '0') bottom[c.width] = '2';
    rows.back() = bottom;
    rows[7] = "34521234";  // the 0 above column 3 would join the row
    w.Play(BoardWorld::Level(rows));

    w.TapCell(0, 0);

    EXPECT_EQ(w.Plays(c.sound), 1);
    ASSERT_FALSE(ClickFx::Singleton->list.empty());
    EXPECT_EQ(ClickFx::Singleton->list.front()->count, c.shards);
  }
}

TEST_F(TapTest, ALoneGemWobblesAndComesBackUpright) {
  Play(Level(NoPairs()));
  Gem* gem = At(4, 4);
  TapCell(4, 4);
  float widest = 0;
  for (int frame = 0; frame < 30; ++frame) {
    Advance(1.0 / 60);
    widest = std::max(widest, std::abs(gem->spriteRenderer->rotation));
  }
  EXPECT_GT(widest, 5.f) << "a visible shake";
  EXPECT_EQ(gem->spriteRenderer->rotation, 0.f);
  EXPECT_EQ(At(4, 4), gem);
}

}  // namespace
}  // namespace brisolia::testing
