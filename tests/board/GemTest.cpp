/*
 * Checks how a gem decides to be a target, how it leaves the board, and that a recycled gem
 * matches a new one. The target tests fix the random seed and count draws around one engine step,
 * because the choice is made in that step and not on creation. The pool test wears two gems out,
 * lets them go, has the grid create another and compares it, at rest and falling, with one
 * instantiated from the template. Refs held across a gem's end turn null once it is gone.
 */
#include <algorithm>
#include <memory>

#include "board/BoardFixture.h"
#include "board/BoardLayout.h"
#include "levels/LevelStore.h"
#include "platform/Animator.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/SpriteRenderer.h"
#include "scene/BoardTemplates.h"

namespace brisolia::testing {
namespace {

/// A seed whose first draw of Range(0, 100) is `draw`.
int SeedForFirstDraw(int draw) {
  // Tries seeds from 0 upwards until one fits, so the wanted draw has to lie between 0 and 99 or
  // the search finds nothing.
  for (int seed = 0;; ++seed) {
    RandomSource r;
    r.InitState(seed);
    if (r.Range(0, 100) == draw) return seed;
  }
}

// The gem is a target when draw > baseChance - min(4 * failures, 50). With 80 and 2 failures the
// threshold is 72, so 73 is the first draw to pass; with 20 failures the reduction stops at 50
// instead of 80, which leaves 30.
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
    // Seeded after the gem is made and sent falling, so the next number drawn is the one that
    // decides this gem.
    Random::InitState(SeedForFirstDraw(c.draw));
    const auto draws = w.engine->random().draws();

    w.engine->Step(1.0 / 60);

    // The layout's own gems of value 2 are initial and take no draw, so the one draw belongs to
    // the new gem.
    EXPECT_EQ(w.engine->random().draws() - draws, 1u);
    EXPECT_EQ(gem.isTarget, c.target);
    EXPECT_EQ(gem.spriteRenderer->sprite, c.target ? "Sprites/Gems/gem2_target" : "Sprites/Gems/gem2");
  }
}

// The draw counter shows that no chance was rolled; a false isTarget alone could also mean a lost
// roll. The second case fails on its value, 3 where the level wants 2.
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

/// Every field a gem's life can change, on the gem and its object's components.
void ExpectSameGem(const Gem& a, const Gem& b) {
  const GameObject& x = a.gameObject();
  const GameObject& y = b.gameObject();
  EXPECT_EQ(x.name, y.name);
  EXPECT_EQ(x.localPosition(), y.localPosition());
  EXPECT_EQ(x.localScale, y.localScale);
  EXPECT_EQ(x.activeSelf(), y.activeSelf());
  EXPECT_EQ(x.parent(), y.parent());
  EXPECT_TRUE(x.children().empty() && y.children().empty());
  // ASSERT, because the loop indexes both lists with the same i. On failure it leaves this helper,
  // while the calling test runs on.
  ASSERT_EQ(x.components().size(), y.components().size());
  for (size_t i = 0; i < x.components().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(x.components()[i]->enabled(), y.components()[i]->enabled());
    EXPECT_EQ(x.components()[i]->isActiveAndEnabled(), y.components()[i]->isActiveAndEnabled());
    EXPECT_EQ(x.components()[i]->ticks(), y.components()[i]->ticks());
  }
  const SpriteRenderer& sa = *a.spriteRenderer;
  const SpriteRenderer& sb = *b.spriteRenderer;
  // The reference has to lead back to the gem's own object; equal values would not reveal a link
  // to another gem's component.
  EXPECT_EQ(&sa.gameObject(), &x);
  EXPECT_EQ(sa.sprite, sb.sprite);
  EXPECT_EQ(sa.size, sb.size);
  EXPECT_EQ(sa.color, sb.color);
  EXPECT_EQ(sa.sortingOrder, sb.sortingOrder);
  EXPECT_EQ(sa.rotation, sb.rotation);
  EXPECT_EQ(sa.maskable, sb.maskable);
  const Rigidbody& ra = *a.body;
  const Rigidbody& rb = *b.body;
  EXPECT_EQ(&ra.gameObject(), &x);
  EXPECT_EQ(ra.boxSize, rb.boxSize);
  EXPECT_EQ(ra.mass, rb.mass);
  EXPECT_EQ(ra.jointFrequency, rb.jointFrequency);
  EXPECT_EQ(ra.jointDamping, rb.jointDamping);
  EXPECT_EQ(ra.jointMaxForce, rb.jointMaxForce);
  EXPECT_EQ(ra.colliderEnabled(), rb.colliderEnabled());
  EXPECT_EQ(ra.hasTarget(), rb.hasTarget());
  EXPECT_EQ(ra.target(), rb.target());
  EXPECT_EQ(ra.velocity(), rb.velocity());
  const Animator& aa = *a.animator;
  const Animator& ab = *b.animator;
  EXPECT_EQ(&aa.gameObject(), &x);
  ASSERT_TRUE(aa.clips && ab.clips);
  EXPECT_EQ(aa.clips->size(), ab.clips->size());
  for (const auto& [name, clip] : *aa.clips) {
    ASSERT_TRUE(ab.clips->count(name)) << name;
    EXPECT_EQ(clip.duration, ab.clips->at(name).duration);
    EXPECT_EQ(clip.posesOnly, ab.clips->at(name).posesOnly);
  }
  EXPECT_EQ(aa.playing(), ab.playing());
  EXPECT_EQ(aa.current(), ab.current());
  ASSERT_TRUE(a.look && b.look);
  EXPECT_EQ(a.look->types, b.look->types);
  EXPECT_EQ(a.look->targetTypes, b.look->targetTypes);
  EXPECT_EQ(a.look->destroySound, b.look->destroySound);
  EXPECT_EQ(a.look->destroySoundBig, b.look->destroySoundBig);
  EXPECT_EQ(a.look->destroySoundHuge, b.look->destroySoundHuge);
  EXPECT_EQ(a.look->invalidSound, b.look->invalidSound);
  EXPECT_EQ(!a.audioSource, !b.audioSource);
  EXPECT_EQ(a.cell, b.cell);
  EXPECT_EQ(a.isTarget, b.isTarget);
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.destroyAfterFall, b.destroyAfterFall);
  EXPECT_EQ(a.initial, b.initial);
  EXPECT_EQ(a.blastSize, b.blastSize);
}

TEST(GemPool, AGemTakenUpAgainIsAsAGemMadeNewAndOldRefsToItStayNull) {
  struct Case {
    const char* way;
    bool blast;
    bool sounded;  // its sound gave it an AudioSource the template never made
  };
  for (Case c : {Case{"blasted", true, false}, Case{"blasted after a sound", true, true},
                 Case{"fallen out of the board", false, false}}) {
    SCOPED_TRACE(c.way);
    BoardWorld w;
    auto rows = BoardWorld::NoPairs();
    rows[8] = "00234501";
    w.Play(BoardWorld::Level(rows));
    std::vector<Ref<Gem>> old{w.At(0, 0), w.At(1, 0)};
    std::vector<GameObject*> objects;
    std::vector<std::weak_ptr<Object>> memory;  // expired once freed, though the heap may hand the address out again
    for (auto& ref : old) {
      // A life that leaves marks: a target look, a swing, a mid-way pop, a joint pulled elsewhere.
      ref->isTarget = true;
      ref->Wobble();
      ref->gameObject().SetLocalScale(0.6f);
      ref->spriteRenderer->color.a = 0.5f;
      if (c.sounded) {
        ref->PlayDestroySound();
        ASSERT_TRUE(ref->audioSource);
      }
      objects.push_back(&ref->gameObject());
      memory.push_back(static_cast<Object&>(ref->gameObject()).weak_from_this());
    }
    w.engine->Step(1.0 / 60);
    if (c.blast) {
      // The gap is refilled by 0.15 s while the two gems pop until 0.28 s, so the refill cannot
      // use up the objects that CreateGem is to find below.
      w.TapCell(0, 0);
      w.Advance(0.5);
    } else {
      for (auto& ref : old) ref->FallAndDestroy(ref->cell.y - 9);
      w.Advance(1.5);
    }
    for (auto& ref : old) ASSERT_FALSE(ref);

    Gem& reused = w.grid().CreateGem({5, 4}, 3);
    const auto kept = std::find(objects.begin(), objects.end(), &reused.gameObject());
    // A matching address could also be a new object in freed memory, so the weak pointer at the
    // same index must be alive too. The end check comes first to guard that index.
    ASSERT_TRUE(kept != objects.end() && !memory[static_cast<size_t>(kept - objects.begin())].expired())
        << "neither gem was kept";
    // The gem to compare with bypasses CreateGem, so it gets the same container and the position
    // of cell (5,4) here, and its value and cell by hand.
    GameObject& made = w.engine->Instantiate(MakeGemTemplate(*w.engine), w.grid().container.get(),
                                             {layout::kCellSize * 5, layout::kCellSize * 4, 1});
    Gem& fresh = *made.GetComponent<Gem>();
    fresh.value = 3;
    fresh.cell = {5, 4};
    ExpectSameGem(reused, fresh);
    for (auto& ref : old) {
      EXPECT_FALSE(ref);
      // The object behind the old refs is in use again, so a ref that looked at the object alone
      // would come back to life here.
      EXPECT_FALSE(ref.Is(&reused));
    }
    // An old entry left in the list (a gem that fell out leaves one) is not the new life.
    EXPECT_EQ(std::count(w.grid().gems.begin(), w.grid().gems.end(), Ref<Gem>(&reused)), 1);

    // The same fall, frame by frame: nothing of the spring's old state is left in it.
    reused.FallFrom(20);
    fresh.FallFrom(20);
    for (int frame = 0; frame < 90; ++frame) {
      w.engine->Step(1.0 / 60);
      ASSERT_EQ(reused.gameObject().position(), fresh.gameObject().position()) << "frame " << frame;
    }
    ExpectSameGem(reused, fresh);
  }
}

using GemTest = BoardFixture;

TEST_F(GemTest, FallAndDestroyRemovesTheGemOnceItReachesItsTargetHeight) {
  Play(Level(NoPairs()));
  Ref<Gem> gem = At(3, 5);
  // The target row is 5 - 9 = -4, below the board. The gem has to live until it gets there, so it
  // is checked after one frame and again after 1.5 s.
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
  // The cell is free at once, though the gem object stays alive until its animation ends.
  EXPECT_EQ(At(4, 0), nullptr);
  EXPECT_EQ(gem->animator->current(), "Destroy");
  // The animation shrinks the gem: at 0.25 s it is almost nothing but still there, and by 0.3 s it
  // is gone.
  Advance(0.25);
  ASSERT_TRUE(gem);
  EXPECT_NEAR(gem->gameObject().localScale.x, 0, 0.05f);
  Advance(0.05);
  EXPECT_FALSE(gem);
}

}  // namespace
}  // namespace brisolia::testing
