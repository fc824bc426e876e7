// Leaving a level (Pause, then Menu) at any moment of its timed sequences ends the attempt cleanly:
// nothing of it resumes over the menu, and the next start lays one clean board.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "board/Gem.h"
#include "board/Grid.h"
#include "screens/Flow.h"
#include "screens/GameOver.h"
#include "screens/Menu.h"
#include "screens/OutOfMoves.h"

namespace brisolia::testing {
namespace {

/// How the attempt that is left began, and what the stores hold once it is left at `tenths` / 10 s.
struct Path {
  const char* name;
  // Stops at the press or call that sets a timed sequence going, with no wait after it, so 0
  // tenths means the very start of that sequence.
  void (*begin)(Flow&);
  // Is given the moment of leaving, but the functions used in kPaths ignore it, so a path expects
  // the same stores at all 21 moments.
  int (*level)(int tenths);
  int health;
  int (*gold)(int tenths);
};

int Level0(int) { return 0; }
int Level1(int) { return 1; }
int Gold200(int) { return 200; }
int Gold220(int) { return 220; }

void Start(Flow& f) { f.StartLevel(); }
void Lose(Flow& f) {
  f.StartLevel();
  f.SpendMoves();
  f.game.Advance(0.9);
  ASSERT_TRUE(f.game.Click("OutOfMoves/modalWindow/closeButton"));
  f.game.Advance(0.9);
  ASSERT_TRUE(f.IsOpen("GameOver"));
}
// One second is enough: the window opens about 0.6 s after a win, and by then the 20 gold and the
// next level have been given.
void WinWindow(Flow& f) {
  f.StartLevel();
  f.Win(20);
  f.game.Advance(1.0);
  ASSERT_TRUE(f.IsOpen("GameOver"));
}

// A new game has 10 health and 200 gold, and a start from the menu costs one health, so Play
// leaves 9. A retry after a loss costs a second one, leaving 8. A retry after a win costs none but
// takes the 20 gold and the level back, while Continue keeps both: level 1 and 220 gold.
const Path kPaths[] = {
    {"Play", [](Flow& f) { ASSERT_TRUE(f.game.Click("startButton")); }, Level0, 9, Gold200},
    {"RetryAfterLoss",
     [](Flow& f) {
       Lose(f);
       ASSERT_TRUE(f.game.Click("GameOver/modalWindow/restartButton"));
     },
     Level0, 8, Gold200},
    {"RetryAfterWin",
     [](Flow& f) {
       WinWindow(f);
       ASSERT_TRUE(f.game.Click("GameOver/modalWindow/restartButton"));
     },
     Level0, 9, Gold200},
    {"Continue",
     [](Flow& f) {
       WinWindow(f);
       ASSERT_TRUE(f.game.Click("GameOver/modalWindow/continueButton"));
     },
     Level1, 9, Gold220},
    {"LastMove",
     [](Flow& f) {
       Start(f);
       // No wait follows, so at 0 tenths the level is left before the out of moves offer has
       // opened.
       f.SpendMoves();
     },
     Level0, 9, Gold200},
    {"Decline",
     [](Flow& f) {
       Start(f);
       f.SpendMoves();
       f.game.Advance(0.9);
       ASSERT_TRUE(f.game.Click("OutOfMoves/modalWindow/closeButton"));
     },
     Level0, 9, Gold200},
    {"Win",
     [](Flow& f) {
       Start(f);
       f.Win(20);
     },
     Level1, 9, Gold220},  // won is won, even when left before the window opens
};

// GoogleTest finds this by argument-dependent lookup and prints the path's name in failures
// instead of the bytes of the struct.
void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

/// The pause window's Menu, pressed as soon as the window takes taps (one frame after Pause).
void PauseThenMenu(Flow& f) {
  ASSERT_TRUE(f.game.Click("backButton"));
  f.game.engine().Step(1.0 / 60);
  ASSERT_TRUE(f.game.Click("Pause/modalWindow/menuButton"));
}

// A child can still be listed when exists() is false; such a child is not counted.
int Children(GameObject& container, const std::string& name) {
  int n = 0;
  for (auto& child : container.children()) n += child->exists() && child->name == name;
  return n;
}

class LeavingTheLevel : public ::testing::TestWithParam<Path> {};

TEST_P(LeavingTheLevel, AtAnyMomentLeavesNoWindowNoGemAndTheEarnedStoresAndTheNextPlayLaysOneBoard) {
  const Path& path = GetParam();
  for (int tenths = 0; tenths <= 20; ++tenths) {
    SCOPED_TRACE(std::string(path.name) + " then Pause, Menu after " + std::to_string(tenths / 10.0) + " s");
    // A new game for each moment, so the stores and timers of one pass do not carry into the next.
    Flow f;
    path.begin(f);
    // A failed ASSERT inside a helper or lambda returns from that function only, so the test has
    // to stop itself here before it acts on a half-prepared game.
    if (::testing::Test::HasFatalFailure()) return;
    f.game.Advance(tenths / 10.0);
    PauseThenMenu(f);
    if (::testing::Test::HasFatalFailure()) return;
    // Longer than the waits of these sequences, such as the 0.6 s before the win window, so a step
    // left pending would show by now.
    f.game.Advance(2.0);

    auto& grid = *Grid::Singleton;
    EXPECT_EQ(f.game.State()["windows"].size(), 0u) << f.game.State()["windows"].dump();
    EXPECT_TRUE(grid.gems.empty());
    EXPECT_EQ(grid.container->children().size(), 0u) << "nothing left in the hidden board";
    const int level = path.level(tenths), health = path.health, gold = path.gold(tenths);
    EXPECT_EQ(f.level(), level);
    EXPECT_EQ(f.health(), health);
    EXPECT_EQ(f.gold(), gold);
    EXPECT_EQ(f.game.prefs().GetInt("level", 0), level);
    // The store counts levels from 0 and the label from 1, so level 1 reads as 2 of 720.
    EXPECT_EQ(f.Label("CanvasGUI/menuButtons/comingSoon"), "level  " + std::to_string(level + 1) + "/720");

    ASSERT_TRUE(f.game.Click("startButton"));
    f.game.Advance(3.0);
    const size_t cells = static_cast<size_t>(grid.size.x * grid.size.y) - grid.emptyCells.size();
    std::set<std::pair<int, int>> taken;
    // The set merges equal positions: two gems on one cell would leave it smaller than the number
    // of gems.
    for (auto& ref : grid.gems) taken.insert({ref->cell.x, ref->cell.y});
    EXPECT_EQ(grid.gems.size(), cells);
    EXPECT_EQ(taken.size(), cells) << "one gem per existing cell";
    EXPECT_EQ(Children(*grid.container, "Gem"), static_cast<int>(cells));
    EXPECT_EQ(Children(*grid.container, "Cell"), static_cast<int>(cells)) << "every cell keeps its tile";
    EXPECT_EQ(f.health(), health - 1) << "one health for the one attempt started";
    EXPECT_EQ(f.level(), level);
    EXPECT_EQ(f.state().moves(), 72);
    EXPECT_EQ(f.game.State()["windows"].size(), 0u);
  }
}

// The path's name becomes the end of the test's name, so it has to be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, LeavingTheLevel, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

TEST(QuitAfterWin, AWinIsPaidWhenTheGameEndsBeforeItsWindowOpens) {
  // Held outside the block so that it outlives the game and can be read after the game is
  // destroyed.
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  {
    Flow f(prefs);
    f.StartLevel();
    f.Win(20);
    // Inside the wait of about 0.6 s between the win and its window.
    f.game.Advance(0.3);
    ASSERT_FALSE(f.IsOpen("GameOver"));
  }  // the game ends here
  EXPECT_EQ(prefs->GetInt("level", 0), 1);
  EXPECT_EQ(prefs->GetInt("gold", 0), 220);
}

TEST(MenuStart, APlayWhileTheOldBoardSlidesOutIsRefusedAndTheNextOneLaysTheTiles) {
  Flow f;
  f.StartLevel();
  PauseThenMenu(f);
  f.game.Advance(0.5);
  const int health = f.health();
  f.game.Click("startButton");  // the board has not cleared yet
  EXPECT_EQ(f.health(), health);
  // Now 0.7 s after leaving: the slide is over and the same press is accepted, taking its health
  // at once.
  f.game.Advance(0.2);
  ASSERT_TRUE(f.game.Click("startButton"));
  EXPECT_EQ(f.health(), health - 1);
  f.game.Advance(3.0);
  auto& grid = *Grid::Singleton;
  const int cells = grid.size.x * grid.size.y - static_cast<int>(grid.emptyCells.size());
  EXPECT_EQ(Children(*grid.container, "Cell"), cells);
  EXPECT_EQ(Children(*grid.container, "Gem"), cells);
}

TEST(ReopenedOffer, AcceptingTheReopenedOfferShowsAFreshAdThatPays) {
  using Format = FakeAdService::Format;
  // Every rewarded ad loads, the first one shown closes without paying and the second pays.
  // Showing the used ad again could not give this result.
  Flow f(nullptr, [](FakeAdService& ads) {
    ads.SetDefaultLoad(Format::Rewarded, FakeLoad::Loaded);
    ads.QueueShow(Format::Rewarded, FakeShow::CloseWithoutReward);
    ads.QueueShow(Format::Rewarded, FakeShow::RewardAndClose);
  });
  f.StartLevel();
  f.SpendMoves();
  f.game.Advance(0.9);
  ASSERT_TRUE(f.game.Click("submitButton"));
  f.game.Advance(1.0);  // the ad closed without its reward; the offer is back
  ASSERT_TRUE(f.IsOpen("OutOfMoves"));
  ASSERT_EQ(f.state().moves(), 0);

  ASSERT_TRUE(f.game.Click("submitButton"));
  f.game.Advance(0.5);
  // The moves stood at 0, so the 20 come from the second ad alone.
  EXPECT_EQ(f.state().moves(), 20);
  EXPECT_FALSE(f.IsOpen("OutOfMoves"));
  // Counts acceptances of the offer, not rewards, so the unpaid first one is included.
  EXPECT_EQ(f.game.analytics().Count("extra_moves"), 2);
  // A lower bound, since further ads may have been made ready after the second show.
  ASSERT_GE(f.ads->rewarded.size(), 2u);
  int shows = 0;
  for (auto& ad : f.ads->rewarded) shows += ad->showCalls;
  EXPECT_EQ(shows, 2) << "each acceptance showed an ad";
}

}  // namespace
}  // namespace brisolia::testing
