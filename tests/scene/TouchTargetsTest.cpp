#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UiSystem.h"
#include "screens/Flow.h"

namespace brisolia::testing {
namespace {

constexpr float kFinger = 48;  // window pixels at 540 x 960

/// Every button that takes taps on the screen as it stands, too low for a finger.
std::set<std::string> TooLow(Flow& f) {
  std::set<std::string> low;
  for (const auto& b : f.game.engine().ui().Buttons())
    if (b.pixels.h < kFinger - 0.5f) low.insert(b.path + " (" + std::to_string(b.pixels.h) + " px)");
  return low;
}

// A finger needs about 48 px at 540 x 960; every button of the menu and of each window
// is at least that high once the window has opened.
TEST(TouchTargetsTest, EveryButtonOfTheMenuAndTheWindowsIsFingerHigh) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, int>> prefs;
    std::function<void(Flow&)> open;
  } cases[] = {
      {"the menu", {}, [](Flow&) {}},
      {"the menu with the heart offer", {{"health", 0}}, [](Flow&) {}},
      {"the menu after the last level", {{"level", 720}}, [](Flow&) {}},
      {"settings", {}, [](Flow& f) { ASSERT_TRUE(f.game.Click("settingsButton")); }},
      {"the booster shop", {}, [](Flow& f) { ASSERT_TRUE(f.game.Click("shopButton")); }},
      {"the gold shop", {}, [](Flow& f) { ASSERT_TRUE(f.game.Click("goldShopButton")); }},
      {"the reset question", {{"level", 720}}, [](Flow& f) { ASSERT_TRUE(f.game.Click("resetButton")); }},
      {"pause",
       {},
       [](Flow& f) {
         f.StartLevel();
         ASSERT_TRUE(f.game.Click("backButton"));
       }},
      {"the out of moves offer",
       {},
       [](Flow& f) {
         f.StartLevel();
         f.SpendMoves();
       }},
      {"the level end after a win",
       {},
       [](Flow& f) {
         f.StartLevel();
         f.Win(20);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Flow f(Flow::Prefs(c.prefs));
    c.open(f);
    f.game.Advance(2.0);  // opened, and every pop-in over
    EXPECT_FALSE(f.game.engine().ui().Buttons().empty());
    EXPECT_EQ(TooLow(f), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace brisolia::testing
