#include "board/BoardFixture.h"
#include "board/ClickFx.h"
#include "platform/ParticleSystem.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <vector>

namespace brisolia::testing {
namespace {

using ClickFxTest = BoardFixture;

TEST_F(ClickFxTest, EachBlastedGemBurstsBelowItsCentreAndFinishedBurstsArePutAway) {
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
  // Kept for the next blasts, hidden and off the scene's top.
  ASSERT_TRUE(burst);
  EXPECT_FALSE(burst->gameObject().activeInHierarchy());
  EXPECT_NE(burst->gameObject().parent(), nullptr);
  Advance(1.0);  // clean-ups of an empty list go on quietly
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
  EXPECT_EQ(fx.list.size(), 3u) << "the first clean-up comes half a second after the burst, when it still flies";
  EXPECT_TRUE(burst->gameObject().activeInHierarchy());
  Advance(0.5);
  EXPECT_FALSE(burst->gameObject().activeInHierarchy());
  EXPECT_TRUE(fx.list.empty());
}

// A burst taken up again carries nothing of its last blast: a pair after a big blast throws what a
// pair's burst made new throws, where it is made, drawn above the older bursts and stepped after
// every component made before it.
TEST_F(ClickFxTest, ABurstTakenUpAgainIsAsABurstMadeNew) {
  auto rows = NoPairs();
  for (auto& row : rows) row[7] = '5';  // a big blast: the right column
  rows[8] = "11234505";                 // a pair at the bottom left, out of the refill's way
  Play(Level(rows));
  auto& fx = *ClickFx::Singleton;
  TapCell(7, 0);
  ASSERT_EQ(fx.list.size(), 9u);
  std::vector<ParticleSystem*> big;
  for (auto& ref : fx.list) big.push_back(ref.get());
  const int bigCount = fx.list[0]->count;
  Advance(1.3);  // over and put away
  ASSERT_TRUE(fx.list.empty());

  // The pair's bursts, and one made new beside them for comparison.
  const Vec3 centre = At(0, 0)->gameObject().position();  // the second burst's: the blast takes (1, 0) first
  TapCell(0, 0);
  ASSERT_EQ(fx.list.size(), 2u);
  ParticleSystem& reused = *fx.list[1];
  EXPECT_NE(std::find(big.begin(), big.end(), &reused), big.end());  // one of the big blast's
  EXPECT_EQ(engine->roots().back().get(), &reused.gameObject());
  const ParticleSystem& made = *engine->Instantiate(fx.burstTemplate, nullptr).GetComponent<ParticleSystem>();
  EXPECT_GT(bigCount, 10);
  EXPECT_EQ(reused.count, 10);
  EXPECT_EQ(reused.maxSpeed, made.maxSpeed);
  EXPECT_EQ(reused.sprite, "Sprites/Particles/particle1");
  auto& object = reused.gameObject();
  EXPECT_EQ(object.parent(), nullptr);
  EXPECT_TRUE(object.activeInHierarchy());
  EXPECT_FLOAT_EQ(object.position().x, centre.x);
  EXPECT_FLOAT_EQ(object.position().y, centre.y - 0.4f);
  EXPECT_TRUE(reused.isPlaying());
  ASSERT_EQ(reused.particles().size(), 10u);  // all new, at the new place
  EXPECT_FLOAT_EQ(reused.particles()[0].position.y, centre.y - 0.4f);
  EXPECT_EQ(reused.particles()[0].age, 0.f);
}

}  // namespace
}  // namespace brisolia::testing
