/*
 * Feeds escape and focus-loss events into a running game and checks which windows they open or
 * close. The tests go through Keys, which delivers an event to the engine's AppEvents, lets half a
 * second pass for windows to open or close, and lists the open ones by name. Together they cover
 * the different outcomes of escape: disarming a booster, closing the top window, pausing a level,
 * asking about quitting, and leaving the level-end window alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/Grid.h"
#include "platform/AppEvents.h"
#include "screens/Flow.h"
#include "screens/Menu.h"

namespace brisolia::testing {
namespace {

/// Escape and leaving the window, as the window loop delivers them.
struct Keys {
  Flow f;
  void Back() {
    f.game.engine().Context<AppEvents>().Deliver(AppEvent::Back);
    f.game.Advance(0.5);
  }
  void Leave() {
    f.game.engine().Context<AppEvents>().Deliver(AppEvent::FocusLost);
    f.game.Advance(0.5);
  }
  std::vector<std::string> Windows() {
    std::vector<std::string> out;
    // Kept in a local so that the list being looped over stays alive for the whole loop.
    const auto state = f.game.State();
    for (auto& w : state["windows"]) out.push_back(w);
    return out;
  }
  using Names = std::vector<std::string>;
};

TEST(NavigationTest, EscapeInTheMenuAsksBeforeQuittingAndEscapeAgainStays) {
  Keys k;
  k.Back();
  EXPECT_EQ(k.Windows(), Keys::Names{"QuitGame"});
  EXPECT_EQ(k.f.Label("CanvasWindows/QuitGame/modalWindow/text"), "Close Brisolia?\nYour progress is saved.");
  k.Back();
  EXPECT_TRUE(k.Windows().empty());
  EXPECT_FALSE(k.f.game.engine().Context<AppEvents>().quitRequested());

  // Escape has closed the question, so it is opened once more to reach its quit button.
  k.Back();
  ASSERT_TRUE(k.f.game.Click("quitButton"));
  EXPECT_TRUE(k.f.game.engine().Context<AppEvents>().quitRequested());
}

TEST(NavigationTest, EscapeClosesTheTopWindowWhereverItWasOpened) {
  for (const std::string opener : {"settingsButton", "shopButton", "goldShopButton"}) {
    SCOPED_TRACE(opener);
    Keys k;
    ASSERT_TRUE(k.f.game.Click(opener));
    k.f.game.Advance(0.5);
    ASSERT_EQ(k.Windows().size(), 1u);
    k.Back();
    EXPECT_TRUE(k.Windows().empty());  // closed, and no quit question on top
  }
}

TEST(NavigationTest, EscapeDuringALevelPausesItAndEscapeAgainResumes) {
  Keys k;
  k.f.StartLevel();
  const int moves = k.f.state().moves();
  k.Back();
  EXPECT_EQ(k.Windows(), Keys::Names{"Pause"});
  k.Back();
  EXPECT_TRUE(k.Windows().empty());
  EXPECT_TRUE(Menu::Singleton->inLevel());
  // Pausing and resuming costs no move and leaves the board in place.
  EXPECT_EQ(k.f.state().moves(), moves);
  EXPECT_FALSE(Grid::Singleton->gems.empty());
}

TEST(NavigationTest, EscapePutsAnArmedBoosterDownBeforeAnythingElse) {
  Keys k;
  k.f.StartLevel();
  ASSERT_TRUE(k.f.game.Click("bombButton"));
  ASSERT_TRUE(Grid::Singleton->currentBooster.has_value());
  k.Back();
  EXPECT_FALSE(Grid::Singleton->currentBooster.has_value());
  // No Pause window either: one press does one thing, and disarming has used it up.
  EXPECT_TRUE(k.Windows().empty());
}

TEST(NavigationTest, EscapeLeavesTheLevelEndWindowToItsButtons) {
  Keys k;
  k.f.StartLevel();
  k.f.Win(20);
  k.f.game.Advance(1.5);
  ASSERT_EQ(k.Windows(), Keys::Names{"GameOver"});
  k.Back();
  EXPECT_EQ(k.Windows(), Keys::Names{"GameOver"});
}

TEST(NavigationTest, LeavingTheWindowPausesALevelOnlyOnce) {
  Keys k;
  k.Leave();
  EXPECT_TRUE(k.Windows().empty());  // the menu has nothing to pause

  k.f.StartLevel();
  k.Leave();
  EXPECT_EQ(k.Windows(), Keys::Names{"Pause"});
  // Unlike escape, a second loss of focus does not toggle the Pause window shut.
  k.Leave();
  EXPECT_EQ(k.Windows(), Keys::Names{"Pause"});
}

}  // namespace
}  // namespace brisolia::testing
