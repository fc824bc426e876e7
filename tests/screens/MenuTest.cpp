/*
 * Drives the menu by clicking its buttons in a running game, then reads the outcome from labels,
 * the account's health and the anchored positions of the sliding groups. Flow supplies the game
 * with chosen starting preferences, while the menu, grid and overlay are reached through their
 * singletons. Clicks start slides that take time, so a test must let time pass before it reads a
 * resting position. The zoom test stands apart: it uses a bare harness and looks at the camera
 * alone.
 */
#include <gtest/gtest.h>

#include "scene/LevelScreen.h"

#include <string>

#include "board/Grid.h"
#include "platform/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "screens/Flow.h"
#include "screens/Menu.h"
#include "screens/Overlay.h"

namespace brisolia::testing {
namespace {

// Leaves a running level in two clicks: the 0.4 s lets the first take effect before menuButton is
// pressed, and the last second lets the slides end. A failed ASSERT here returns from this helper
// alone, so the calling test goes on.
void BackToMenu(Flow& f) {
  ASSERT_TRUE(f.game.Click("backButton"));
  f.game.Advance(0.4);
  ASSERT_TRUE(f.game.Click("menuButton"));
  f.game.Advance(1.0);
}

TEST(MenuTest, ShowsTheLevelWithTwoSpacesOutOfAllLevels) {
  Flow f;
  EXPECT_EQ(f.Label("CanvasGUI/menuButtons/comingSoon"), "level  1/720");
  EXPECT_TRUE(f.Find("startButton").activeSelf());
  EXPECT_FALSE(f.Find("resetButton").activeSelf());
  // The stored level counts from zero: 41 is shown as 42.
  Flow later(Flow::Prefs({{"level", 41}}));
  EXPECT_EQ(later.Label("CanvasGUI/menuButtons/comingSoon"), "level  42/720");
}

TEST(MenuTest, AStartWithOneHealthLeavesZeroAndTheNextStartIsRefused) {
  Flow f(Flow::Prefs({{"health", 1}}));
  f.StartLevel();
  EXPECT_EQ(f.health(), 0);
  EXPECT_EQ(f.Label("CanvasGUI/menuHeader/health/counter/text"), "0");
  EXPECT_EQ(f.state().moves(), 72);
  EXPECT_EQ(Menu::Singleton->menuButtons->anchoredPosition.x, -800);

  f.state().SubMove();
  BackToMenu(f);
  EXPECT_EQ(f.health(), 0);  // no refund for the abandoned level
  EXPECT_EQ(Menu::Singleton->menuButtons->anchoredPosition.x, 0);
  EXPECT_TRUE(Grid::Singleton->gems.empty());

  // The click itself succeeds, but with no health left nothing starts: the move count stays at the
  // 71 left by SubMove, where a new start would show 72 again.
  ASSERT_TRUE(f.game.Click("startButton"));
  f.game.Advance(1.0);
  EXPECT_EQ(f.health(), 0);
  EXPECT_EQ(f.state().moves(), 71);
  EXPECT_EQ(Menu::Singleton->menuButtons->anchoredPosition.x, 0);
  EXPECT_EQ(Menu::Singleton->levelHeader->anchoredPosition.y, 200);
}

TEST(MenuTest, PressesDuringTheSlideStartNoSecondLevel) {
  Flow f;
  ASSERT_TRUE(f.game.Click("startButton"));
  // At 0.2 s the slide is still under way. Ten health less one start is 9; a second level would
  // leave 8.
  f.game.Advance(0.2);
  ASSERT_TRUE(f.game.Click("startButton"));
  f.game.Advance(2.0);
  EXPECT_EQ(f.health(), 9);
}

TEST(MenuTest, ArrangementsSwapAsTheSlidesSay) {
  Flow f;
  auto& m = *Menu::Singleton;
  f.StartLevel();
  EXPECT_EQ(m.menuHeader->anchoredPosition.y, 180);
  EXPECT_EQ(m.levelHeader->anchoredPosition.y, 8);
  // The tray is wider than its first 324 units (64 px boosters): it slides as far as it needs to.
  EXPECT_EQ(m.boosters->anchoredPosition.x, LevelScreen::kBoostersShownX);
  EXPECT_EQ(m.settingsButton->anchoredPosition.x, 65);
  EXPECT_EQ(m.backButton->anchoredPosition.x, 65);
  EXPECT_EQ(m.menuLeftButtons->anchoredPosition.x, -65);
  EXPECT_EQ(m.float72->anchoredPosition.x, -72);
  BackToMenu(f);
  EXPECT_EQ(m.menuHeader->anchoredPosition.y, 18);
  EXPECT_EQ(m.levelHeader->anchoredPosition.y, 200);
  EXPECT_EQ(m.boosters->anchoredPosition.x, LevelScreen::kBoostersHiddenX);
  EXPECT_EQ(m.settingsButton->anchoredPosition.x, -65);
  EXPECT_EQ(m.backButton->anchoredPosition.x, -65);
  EXPECT_EQ(m.menuLeftButtons->anchoredPosition.x, 65);
  EXPECT_EQ(m.float72->anchoredPosition.x, 72);
}

TEST(MenuTest, AnArmedBoosterIsPutDownOnTheWayToTheMenu) {
  Flow f;
  f.StartLevel();
  ASSERT_TRUE(f.game.Click("bombButton"));
  f.game.Advance(0.5);
  ASSERT_TRUE(Grid::Singleton->currentBooster);
  BackToMenu(f);

  EXPECT_FALSE(Grid::Singleton->currentBooster);
  EXPECT_TRUE(Overlay::Singleton->parents.empty());
  // Neither the dimming nor the lifted button is left over the menu.
  EXPECT_EQ(f.Find("CanvasGUI").GetComponent<Canvas>()->sortingOrder, 5);
  EXPECT_FALSE(f.Find("CanvasOverlay/Overlay").activeSelf());
  EXPECT_EQ(f.Find("bombButton").parent()->name, "boosters");
  // Probes the pixel at the button's centre: a leftover layer that catches hits would be found
  // there in its place.
  auto& start = f.Find("startButton");
  RectF r = f.game.engine().ui().PixelRect(start);
  auto hit = f.game.engine().ui().HitTest({r.x + r.w / 2, r.y + r.h / 2});
  ASSERT_NE(hit.button, nullptr);
  EXPECT_EQ(&hit.button->gameObject(), &start);
}

TEST(MenuTest, ResetSendsProgressBackToTheFirstLevel) {
  // Level 720 is one past the last, since the stored levels run from 0 to 719.
  Flow f(Flow::Prefs({{"level", 720}}));
  EXPECT_EQ(f.Label("CanvasGUI/menuButtons/comingSoon"), "new levels coming soon..");
  ASSERT_TRUE(f.game.Click("resetButton"));
  f.game.Advance(0.4);
  ASSERT_TRUE(f.IsOpen("ResetLevels"));
  ASSERT_TRUE(f.game.Click("confirmButton"));
  // Read before time advances, so the reset has to happen on the click itself and not once the
  // window has closed.
  EXPECT_EQ(f.level(), 0);
  EXPECT_EQ(f.Label("CanvasGUI/menuButtons/comingSoon"), "level  1/720");
  EXPECT_TRUE(f.Find("startButton").activeSelf());
  f.game.Advance(0.4);
  EXPECT_FALSE(f.IsOpen("ResetLevels"));
}

TEST(MenuTest, ZoomCameraWidensTheViewOnlyUntilTheBoardEdgeFits) {
  struct Case {
    Vec2 screen;
    float size;
  };
  // 9:16 already shows the point; 1000 x 2400 needs 8 steps; a sliver stops after 30.
  for (const auto& c :
       {Case{{540, 960}, 9.6f}, Case{{1080, 1920}, 9.6f}, Case{{1000, 2400}, 12.8f}, Case{{100, 2000}, 21.6f}}) {
    SCOPED_TRACE(c.screen.x);
    GameHarness game;
    game.engine().SetScreenSize(c.screen);
    game.Advance(0.1);
    // A step adds 0.4: 9.6 + 8 * 0.4 = 12.8, and the cap of 30 steps gives 9.6 + 12 = 21.6.
    EXPECT_NEAR(game.engine().camera().orthographicSize, c.size, 1e-3f);
  }
}

}  // namespace
}  // namespace brisolia::testing
