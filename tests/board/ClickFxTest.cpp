#include "board/BoardFixture.h"
#include "board/ClickFx.h"
#include "platform/ParticleSystem.h"
#include "platform/Scheduler.h"

namespace brisolia::testing {
namespace {

using ClickFxTest = BoardFixture;

TEST_F(ClickFxTest, EachBlastedGemBurstsBelowItsCentreAndFinishedBurstsAreCleanedUp) {
  auto rows = NoPairs();
  rows[8] = "00034501";  // three of a kind at the bottom left
  Play(Level(rows));
  auto& fx = *ClickFx::Singleton;
  const Vec3 centre = At(2, 0)->gameObject().position();

  TapCell(0, 0);

  ASSERT_EQ(fx.list.size(), 3u);
  Vec3 p = fx.list[2]->gameObject().position();
  EXPECT_FLOAT_EQ(p.x, centre.x);
  EXPECT_FLOAT_EQ(p.y, centre.y - 0.4f);
  EXPECT_FLOAT_EQ(p.z, 1);
  EXPECT_EQ(fx.list[0]->gameObject().parent(), nullptr);
  EXPECT_EQ(fx.list[0]->sprite, "Sprites/Particles/particle0");
  Ref<ParticleSystem> burst = fx.list[0];

  Advance(0.75);  // longer than any particle lives
  ASSERT_TRUE(burst);
  EXPECT_TRUE(burst->isStopped());
  Advance(0.5);
  EXPECT_TRUE(fx.list.empty());
  EXPECT_FALSE(burst);
  Advance(1.0);
  EXPECT_TRUE(fx.list.empty());
}

TEST_F(ClickFxTest, WithNoBurstTheCleanUpSleepsUntilTheNextOne) {
  auto rows = NoPairs();
  rows[8] = "00034501";
  Play(Level(rows));
  auto& fx = *ClickFx::Singleton;
  auto& scheduler = engine->scheduler();
  Advance(2.0);
  // Nothing else the board schedules is due now, so an empty clean-up would show as a due entry.
  const double idleDue = scheduler.nextDue();
  EXPECT_FALSE(idleDue < engine->time() + 0.6) << "no clean-up every half second while nothing bursts";

  TapCell(0, 0);
  ASSERT_EQ(fx.list.size(), 3u);
  Ref<ParticleSystem> burst = fx.list[0];
  Advance(0.75);
  EXPECT_TRUE(burst) << "the first clean-up comes half a second after the burst, when it still flies";
  Advance(0.5);
  EXPECT_FALSE(burst);
  EXPECT_TRUE(fx.list.empty());
}

}  // namespace
}  // namespace brisolia::testing
