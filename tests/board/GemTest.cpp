#include "board/BoardFixture.h"
#include "levels/LevelStore.h"
#include "platform/Animator.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteRenderer.h"

namespace brisolia::testing {
namespace {

/// A seed whose first draw of Range(0, 100) is `draw`.
int SeedForFirstDraw(int draw) {
  for (int seed = 0;; ++seed) {
    RandomSource r;
    r.InitState(seed);
    if (r.Range(0, 100) == draw) return seed;
  }
}

TEST(GemTarget, WantedRefillGemIsATargetWhenTheDrawExceedsBaseChanceLessTheSecondChance) {
  struct Case {
    int baseChance, failures, draw;
    bool target;
  };
  const std::vector<Case> cases = {
      {80, 0, 80, false},                                           // exactly the threshold is not enough
      {80, 0, 81, true},  {80, 0, 99, true},   {80, 2, 72, false},  // two failures lower the threshold by 8
      {80, 2, 73, true},  {80, 20, 30, false},                      // the second chance stops at 50
      {80, 20, 31, true}, {58, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.baseChance << " " << c.failures << " " << c.draw);
    BoardWorld w;
    for (int i = 0; i < c.failures; ++i) LevelStore::Singleton().AddLevelFallCount();
    w.Play(BoardWorld::Level(BoardWorld::NoPairs(), {2}));
    w.state().baseChance = c.baseChance;
    Gem& gem = w.grid().CreateGem({0, 0}, 2);
    gem.FallFrom(20);
    Random::InitState(SeedForFirstDraw(c.draw));
    const auto draws = w.engine->random().draws();

    w.engine->Step(1.0 / 60);

    EXPECT_EQ(w.engine->random().draws() - draws, 1u);
    EXPECT_EQ(gem.isTarget, c.target);
    EXPECT_EQ(gem.spriteRenderer->sprite, c.target ? "Sprites/Gems/gem2_target" : "Sprites/Gems/gem2");
  }
}

TEST(GemTarget, LayoutGemsAndUnwantedValuesDrawNothing) {
  struct Case {
    bool initial;
    int value;
  };
  for (Case c : {Case{true, 2}, Case{false, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.initial << " " << c.value);
    BoardWorld w;
    w.Play(BoardWorld::Level(BoardWorld::NoPairs(), {2}));
    w.state().baseChance = -10;  // would make every draw a target
    Gem& gem = w.grid().CreateGem({0, 0}, c.value);
    gem.initial = c.initial;
    const auto draws = w.engine->random().draws();

    w.engine->Step(1.0 / 60);

    EXPECT_EQ(w.engine->random().draws(), draws);
    EXPECT_FALSE(gem.isTarget);
  }
}

using GemTest = BoardFixture;

TEST_F(GemTest, FallAndDestroyRemovesTheGemOnceItReachesItsTargetHeight) {
  Play(Level(NoPairs()));
  Ref<Gem> gem = At(3, 5);
  gem->FallAndDestroy(gem->cell.y - 9);
  const float targetY = grid().GetWorldCellPosition({3, 5 - 9}).y;
  EXPECT_FLOAT_EQ(gem->body->target().y, targetY);

  engine->Step(1.0 / 60);
  ASSERT_TRUE(gem);
  EXPECT_GT(gem->gameObject().position().y, targetY);

  Advance(1.5);
  EXPECT_FALSE(gem);
}

TEST_F(GemTest, DestroyedTargetGemCreditsItsTargetOnceAndLeavesAfterItsAnimation) {
  Play(Level(NoPairs(), {4}));
  Ref<Gem> gem = At(4, 0);
  gem->isTarget = true;

  gem->DestroySelf();
  gem->DestroySelf();

  EXPECT_EQ(state().targets()[0]->count, 14);
  EXPECT_EQ(At(4, 0), nullptr);
  EXPECT_EQ(gem->animator->current(), "Destroy");
  Advance(0.25);
  ASSERT_TRUE(gem);
  EXPECT_NEAR(gem->gameObject().localScale.x, 0, 0.05f);
  Advance(0.05);
  EXPECT_FALSE(gem);
}

}  // namespace
}  // namespace brisolia::testing
