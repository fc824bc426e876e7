#include "board/BoardFixture.h"
#include "board/ClickFx.h"
#include "platform/ParticleSystem.h"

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
  Advance(1.0);  // clean-ups of an empty list go on quietly
  EXPECT_TRUE(fx.list.empty());
}

}  // namespace
}  // namespace brisolia::testing
