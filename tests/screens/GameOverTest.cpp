/*
 * Plays levels to a win or a loss in the real scene and checks what the end window shows and what
 * its buttons do to gold, level and health. A case builds its own Flow, with stored values where
 * it needs them, starts a level, ends it with Win or Lose, and advances the clock until the window
 * is open. After a win the window and the next level arrive together, between 0.55 and 0.65 s
 * later, so the stores must not be read for the result before that. Effects of a press are checked
 * right after the click, those of a timed closing after a further Advance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AudioSystem.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Flow.h"
#include "screens/GameOver.h"
#include "screens/Menu.h"
#include "screens/Modal.h"

namespace brisolia::testing {
namespace {

// A star counts as earned when its image shows the sprite held in end.star; the result keeps the
// order of end.stars.
std::vector<bool> Stars(GameOver& end) {
  std::vector<bool> earned;
  for (auto& s : end.stars) earned.push_back(s->sprite == end.star);
  return earned;
}

struct WinCase {
  float revenue;
  int gold;
  std::vector<bool> stars;
};

TEST(GameOverTest, WinPaysTheRoundedRevenueWithItsStars) {
  // The cases sit on both sides of each star's limit: 9 and 10 gold, 27 and 28, 37 and 38. Halves
  // round to the even number, so 9.5 and 10.5 both pay 10; both are exact as floats, so they are
  // true ties.
  const WinCase cases[] = {
      {9.4f, 9, {false, false, false}},  {9.5f, 10, {true, false, false}}, {10.5f, 10, {true, false, false}},
      {27.4f, 27, {true, false, false}}, {28.f, 28, {true, true, false}},  {37.f, 37, {true, true, false}},
      {38.f, 38, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revenue);
    Flow f;
    f.StartLevel();
    const int before = f.gold();
    f.Win(c.revenue);
    // Reported at the win itself, before the window opens or the level moves on.
    EXPECT_EQ(f.game.analytics().Count("level_completed"), 1);
    f.game.Advance(0.55);
    EXPECT_FALSE(f.IsOpen("GameOver"));
    EXPECT_EQ(f.level(), 0);
    f.game.Advance(0.1);

    auto& end = *GameOver::Singleton;
    EXPECT_TRUE(f.IsOpen("GameOver"));
    EXPECT_EQ(f.gold() - before, c.gold);
    EXPECT_EQ(end.goldText->text, "+" + std::to_string(c.gold));
    EXPECT_EQ(Stars(end), c.stars);
    EXPECT_EQ(end.title->text, "win");
    EXPECT_EQ(end.modalWindow->sizeDelta.y, 1000);
    EXPECT_TRUE(end.continueButton->activeSelf());
    EXPECT_EQ(f.level(), 1);
    // The default of -1 tells a missing key from a stored value.
    EXPECT_EQ(f.game.prefs().GetInt("level", -1), 1);
  }
}

TEST(GameOverTest, RestartAfterAWinTakesTheGoldAndTheLevelBack) {
  Flow f;
  f.StartLevel();
  // Read after the start, so its cost is already taken and the restart is expected to add none.
  const int gold = f.gold(), health = f.health();
  f.Win(31.2f);
  f.game.Advance(1.0);
  ASSERT_EQ(f.gold(), gold + 31);

  // The 31 gold and the level go back within the click; no time passes before the checks.
  ASSERT_TRUE(f.game.Click("restartButton"));
  EXPECT_EQ(f.gold(), gold);
  EXPECT_EQ(f.level(), 0);
  EXPECT_EQ(f.health(), health);
  EXPECT_EQ(f.state().moves(), 72);  // no interstitial loaded: the same level at once
  f.game.Advance(0.3);
  EXPECT_FALSE(f.IsOpen("GameOver"));
  EXPECT_EQ(f.game.prefs().GetInt("gold", -1), gold);
}

/// Runs the moves out and declines the offer: the loss window opens.
void Lose(Flow& f) {
  // The caller must have started a level, which lets it choose the stored health first.
  f.SpendMoves();
  f.game.Advance(0.9);
  ASSERT_TRUE(f.game.Click("closeButton"));
  f.game.Advance(0.9);
  ASSERT_TRUE(f.IsOpen("GameOver"));
}

TEST(GameOverTest, RestartAfterALossCostsOneHealthShownFor400Ms) {
  // Two health: the start takes one, the window shows the 1 left, and the restart takes it to 0.
  Flow f(Flow::Prefs({{"health", 2}}));
  f.StartLevel();
  Lose(f);
  auto& end = *GameOver::Singleton;
  EXPECT_EQ(end.title->text, "fail");
  EXPECT_EQ(end.modalWindow->sizeDelta.y, 784);
  EXPECT_EQ(end.healthText->text, "1");
  EXPECT_FALSE(end.continueButton->activeSelf());

  ASSERT_TRUE(f.game.Click("restartButton"));
  EXPECT_EQ(f.health(), 0);
  // Saved at the press, before the wait, so the health is spent even though the new attempt has
  // yet to begin.
  EXPECT_EQ(f.game.prefs().GetInt("health", -1), 0);
  EXPECT_EQ(end.healthText->text, "0");
  f.game.Advance(0.35);
  EXPECT_EQ(f.state().moves(), 0);
  EXPECT_EQ(end.modal->modal->alpha, 1);
  // 0.45 s after the press, past the 400 ms: the level is laid anew while the window fades.
  f.game.Advance(0.1);
  EXPECT_EQ(f.state().moves(), 72);
  EXPECT_LT(end.modal->modal->alpha, 1);
  f.game.Advance(0.3);
  EXPECT_FALSE(f.IsOpen("GameOver"));
}

TEST(GameOverTest, RestartAtZeroHealthIsRefusedWhileTheMenuButtonStillWorks) {
  Flow f(Flow::Prefs({{"health", 1}}));
  f.StartLevel();
  ASSERT_EQ(f.health(), 0);
  Lose(f);
  EXPECT_EQ(f.game.prefs().GetInt("levelFallCount", -1), 1);

  // Click is true although the restart is refused: it tells that the button took the press, not
  // that the game acted on it.
  ASSERT_TRUE(f.game.Click("restartButton"));
  f.game.Advance(1.0);
  EXPECT_TRUE(f.IsOpen("GameOver"));
  EXPECT_EQ(f.state().moves(), 0);
  EXPECT_FALSE(GameOver::Singleton->closing);

  ASSERT_TRUE(f.game.Click("menuButton"));
  f.game.Advance(1.0);
  EXPECT_FALSE(f.IsOpen("GameOver"));
  EXPECT_EQ(Menu::Singleton->openCalls, 1);
  EXPECT_EQ(f.level(), 0);
}

TEST(GameOverTest, OnlyTheFirstOfTwoQuickPressesActs) {
  struct Case {
    const char* first;
    const char* second;
  };
  for (const auto& c : {Case{"restartButton", "menuButton"}, Case{"menuButton", "restartButton"},
                        Case{"continueButton", "restartButton"}, Case{"restartButton", "restartButton"}}) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    Flow f;
    f.StartLevel();
    f.Win(20);
    f.game.Advance(1.0);
    const int gold = f.gold();
    // No time passes between the two presses, so the second lands while the window is still there.
    ASSERT_TRUE(f.game.Click(c.first));
    ASSERT_TRUE(f.game.Click(c.second));
    f.game.Advance(1.0);
    const bool restarted = std::string(c.first) == "restartButton";
    // Restarting twice must take the 20 gold once: 220 becomes 200, not 180.
    EXPECT_EQ(f.gold(), restarted ? gold - 20 : gold);
    EXPECT_EQ(f.level(), restarted ? 0 : 1);
    EXPECT_EQ(Menu::Singleton->openCalls, std::string(c.first) == "menuButton" ? 1 : 0);
  }
}

TEST(GameOverTest, ContinueAtTheLastLevelGoesThroughTheInterstitialToTheMenu) {
  // Levels count from 0, so 719 is the last of the 720 and continuing leaves none to play.
  Flow f(Flow::Prefs({{"level", 719}}),
         [](FakeAdService& ads) { ads.SetDefaultLoad(FakeAdService::Format::Interstitial, FakeLoad::Loaded); });
  f.StartLevel();
  f.Win(5);
  f.game.Advance(1.0);
  ASSERT_TRUE(f.game.Click("continueButton"));
  f.game.Advance(0.5);
  EXPECT_EQ(Menu::Singleton->openCalls, 0);  // the interstitial covers the screen

  // The ad stays up until closed here, and the menu opens within that call, without another frame.
  f.ads->interstitials.back()->Close();
  EXPECT_EQ(Menu::Singleton->openCalls, 1);
  f.game.Advance(1.0);
  EXPECT_EQ(f.Label("CanvasGUI/menuButtons/comingSoon"), "new levels coming soon..");
  EXPECT_TRUE(f.Find("resetButton").activeSelf());
  EXPECT_FALSE(f.Find("startButton").activeSelf());
}

TEST(GameOverTest, WithSoundsOffTheWindowOpensSilently) {
  // The setting doubles as the expected count: 0 plays no win sound, 1 plays exactly one.
  for (int sounds : {0, 1}) {
    Flow f(Flow::Prefs({{"switch_sounds", sounds}}));
    f.StartLevel();
    f.Win(1);
    f.game.Advance(1.0);
    int wins = 0;
    for (auto& p : f.game.engine().audio().played()) wins += p.path == "Sounds/Win";
    EXPECT_EQ(wins, sounds) << sounds;
  }
}

}  // namespace
}  // namespace brisolia::testing
