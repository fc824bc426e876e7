#include <gtest/gtest.h>

#include <string>

#include "boosters/LevelScreenWorld.h"
#include "levels/Alert.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"

namespace brisolia::testing {
namespace {

class AlertTest : public ::testing::Test, public ScreenWorld {
 protected:
  Alert& alert() { return *screen.alert; }
  size_t Texts() { return alert().gameObject().children().size(); }
  GameObject& Text(size_t i) { return *alert().gameObject().children().at(i); }
  std::string LastText() { return alert().gameObject().children().back()->GetComponent<Label>()->text; }
};

std::string Streak(int n, const std::string& word) {
  return "<size=90><color=red>x" + std::to_string(n) + "</color></size>\n" + word;
}

TEST_F(AlertTest, WordFollowsTheCount) {
  struct Case {
    int count;
    const char* word;
  };
  const Case cases[] = {{8, "cool"}, {16, "cool"}, {17, "great"}, {30, "great"}, {31, "amazing"}, {72, "amazing"}};
  Advance(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    alert().Show(c.count);
    EXPECT_EQ(LastText(), c.word);
    Advance(2);  // out of the streak
  }
}

TEST_F(AlertTest, StreakCountsGapsFromThePreviousPraise) {
  Advance(5);
  struct Step {
    double gap;
    std::string text;
  };
  const Step steps[] = {
      {0, "cool"}, {1.0, Streak(2, "cool")}, {1.7, Streak(3, "cool")}, {1.8, "cool"}, {1.0, Streak(2, "cool")}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.gap);
    Advance(s.gap);
    alert().Show(9);
    EXPECT_EQ(LastText(), s.text);
  }
}

TEST_F(AlertTest, FirstPraiseEarlyInTheGameHasNoStreak) {
  Advance(0.5);
  alert().Show(20);
  EXPECT_EQ(LastText(), "great");
}

TEST_F(AlertTest, PraisePopsHoldsFadesShrinksAndGoes) {
  Advance(5);
  alert().Show(8);
  ASSERT_EQ(Texts(), 1u);
  Ref<GameObject> text = &Text(0);
  auto* fade = text->GetComponent<FadeGroup>();
  EXPECT_EQ(text->localScale, (Vec3{2.8f, 2.8f, 1}));
  EXPECT_TRUE(text->activeSelf());

  // Checks sit a few frames off each boundary: the frame clock quantises every stage.
  Advance(0.35);
  EXPECT_FLOAT_EQ(text->localScale.x, 1);
  EXPECT_FLOAT_EQ(text->localScale.y, 1);
  Advance(0.5);  // 0.85 s: in the hold
  EXPECT_FLOAT_EQ(text->localScale.x, 1);
  EXPECT_FLOAT_EQ(fade->alpha, 1);
  Advance(0.2);  // 1.05 s: fading and shrinking
  EXPECT_GT(fade->alpha, 0);
  EXPECT_LT(fade->alpha, 1);
  EXPECT_LT(text->localScale.x, 1);
  Advance(0.13);  // 1.18 s: the 0.24 s fade is over before the 0.3 s shrink
  EXPECT_FLOAT_EQ(fade->alpha, 0);
  EXPECT_GT(text->localScale.x, 0);
  Advance(0.08);  // 1.26 s: the shrink ended at 1.2 s and took the text with it
  EXPECT_FALSE(text);
  EXPECT_EQ(Texts(), 0u);
}

TEST_F(AlertTest, LevelTextHoldsLongerAndSeveralTextsRunOnTheirOwn) {
  prefs->SetInt("level", 0);
  Advance(5);
  alert().ShowLevel();
  EXPECT_EQ(LastText(), "level 1");
  Advance(0.2);
  alert().Show(40);
  ASSERT_EQ(Texts(), 2u);
  Ref<GameObject> level = &Text(0), praise = &Text(1);
  EXPECT_EQ(praise->GetComponent<Label>()->text, "amazing");

  Advance(1.26);  // 1.46 s after the level text, 1.26 s after the praise (over at 1.2 s)
  EXPECT_TRUE(level);
  EXPECT_FALSE(praise);
  Advance(0.1);  // 1.56 s: the level text ended at 1.5 s
  EXPECT_FALSE(level);
}

}  // namespace
}  // namespace brisolia::testing
