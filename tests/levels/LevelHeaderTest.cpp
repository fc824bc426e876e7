/*
 * Runs the level header inside a simulated screen and compares its labels and target icons with
 * the state behind them. The tests change the state through Init, ReInit, RemoveTarget, SubMove
 * and AddRevenue, then let engine time pass or call Refresh, since the two kinds of label update
 * at different moments. The last tests check a side effect of Refresh: it reseeds the global
 * random generator from the engine clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boosters/LevelScreenWorld.h"
#include "levels/LevelHeader.h"
#include "levels/TargetIcon.h"
#include "platform/Random.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace brisolia::testing {
namespace {

LevelData ThreeTargets() {
  LevelData data;
  data.targets = {3, 0, 5};
  return data;
}

class LevelHeaderTest : public ::testing::Test, public ScreenWorld {
 protected:
  LevelHeader& header() { return *screen.header; }
  std::vector<TargetIcon*> Icons() {
    std::vector<TargetIcon*> icons;
    for (auto& child : header().targetContainer->children()) icons.push_back(child->GetComponent<TargetIcon>());
    return icons;
  }
};

TEST_F(LevelHeaderTest, ThreeTargetsShowThreeIconsInTargetOrderAt15) {
  state().Init(ThreeTargets());
  Advance(0.05);

  auto icons = Icons();
  ASSERT_EQ(icons.size(), 3u);
  const int values[] = {3, 0, 5};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(icons[i], nullptr);
    EXPECT_EQ(icons[i]->target->value, values[i]);
    // The ringed look: only ringed gems count towards a target.
    EXPECT_EQ(icons[i]->image->sprite, "Sprites/Gems/gem" + std::to_string(values[i]) + "_target");
    EXPECT_EQ(icons[i]->countText->text, "15");
    // The icon shares the state's record rather than a copy.
    EXPECT_EQ(icons[i]->target, state().targets()[i]);
  }
  EXPECT_EQ(header().levelText->text, "Level 1");
  EXPECT_EQ(header().movesText->text, "72");
  EXPECT_EQ(header().revenueText->text, "+0.0");
}

TEST_F(LevelHeaderTest, CountFollowsRemoveTargetOnTheNextFixedUpdate) {
  state().Init(ThreeTargets());
  Advance(0.05);
  auto icons = Icons();

  state().RemoveTarget(0);
  // Target 0 sits second in {3, 0, 5}, hence icons[1]. The label still shows 15 because the icon
  // reads its record only in a fixed update.
  EXPECT_EQ(icons[1]->countText->text, "15");  // no one told the header
  NextFixedUpdate(*engine);
  EXPECT_EQ(icons[1]->countText->text, "14");
  EXPECT_EQ(icons[0]->countText->text, "15");
  EXPECT_EQ(icons[2]->countText->text, "15");
}

TEST_F(LevelHeaderTest, ReInitReplacesTheIconsWithFreshOnes) {
  prefs->SetInt("level", 4);
  state().Init(ThreeTargets());
  Advance(0.05);
  Ref<GameObject> old = &Icons()[0]->gameObject();
  // Two removals bring this count to 13, so the 15 expected after ReInit can't be a leftover.
  state().RemoveTarget(3);
  state().RemoveTarget(3);

  state().ReInit();
  Advance(0.05);

  EXPECT_FALSE(old);
  auto icons = Icons();
  ASSERT_EQ(icons.size(), 3u);
  for (auto* icon : icons) EXPECT_EQ(icon->countText->text, "15");
  EXPECT_EQ(icons[0]->target->value, 3);
  EXPECT_EQ(header().levelText->text, "Level 5");
}

TEST_F(LevelHeaderTest, MovesAndGoldChangeOnlyOnRefresh) {
  state().Init(ThreeTargets());
  state().SubMove();
  state().AddRevenue(10 * 0.07f);
  EXPECT_EQ(header().movesText->text, "72");
  EXPECT_EQ(header().revenueText->text, "+0.0");

  header().Refresh();
  EXPECT_EQ(header().movesText->text, "71");
  EXPECT_EQ(header().revenueText->text, "+0.7");
}

// The sum is rounded, not cut: one gem gives 0.07 and shows +0.1. Init with empty data sets the
// revenue back to zero for each case.
TEST_F(LevelHeaderTest, RevenueHasOneDecimalAndADot) {
  struct Case {
    int gems;  // blasted at 0.07 each, as the board credits them
    const char* text;
  };
  const Case cases[] = {{0, "+0.0"}, {1, "+0.1"}, {10, "+0.7"}, {30, "+2.1"}, {150, "+10.5"}, {1000, "+70.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gems);
    state().Init({});
    for (int i = 0; i < c.gems; ++i) state().AddRevenue(0.07f);
    header().Refresh();
    EXPECT_EQ(header().revenueText->text, c.text);
  }
}

// Draws from the global generator and so moves it on; call it straight after Refresh to see the
// seeded sequence.
std::vector<int> Draws() {
  std::vector<int> out;
  for (int i = 0; i < 6; ++i) out.push_back(Random::Range(0, 1000000));
  return out;
}

std::vector<int> DrawsFromSeed(unsigned seed) {
  RandomSource source(seed);
  std::vector<int> out;
  for (int i = 0; i < 6; ++i) out.push_back(source.Range(0, 1000000));
  return out;
}

// The seed is the whole seconds divided by two, rounded down: 3.9 s gives 3, then 1, and 125.7 s
// gives 125, then 62. Times must ascend, because each case advances the clock by the difference.
TEST_F(LevelHeaderTest, RefreshReseedsWithHalfTheWholeSeconds) {
  struct Case {
    double time;
    unsigned seed;
  };
  const Case cases[] = {{0.5, 0}, {1.5, 0}, {2.0, 1}, {3.9, 1}, {4.0, 2}, {125.7, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Advance(c.time - engine->time());
    header().Refresh();
    EXPECT_EQ(Draws(), DrawsFromSeed(c.seed));
  }
}

TEST_F(LevelHeaderTest, TwoRefreshesInOneTwoSecondWindowGiveTheSameDraws) {
  Advance(2.1);
  header().Refresh();
  auto first = Draws();
  Advance(1.5);  // 3.6 s: still the window of seed 1
  header().Refresh();
  // Six numbers were already drawn since the first Refresh, so equal draws prove that the second
  // one reseeded.
  EXPECT_EQ(Draws(), first);
  Advance(0.5);  // 4.1 s: the next window
  header().Refresh();
  EXPECT_NE(Draws(), first);
}

}  // namespace
}  // namespace brisolia::testing
