/*
 * Plays levels through a Flow until the moves run out and checks what the extra-moves offer does
 * next: it opens after a short delay, pays moves for a rewarded ad, passes on to the loss window
 * when declined, or comes back when the ad pays nothing. Where a test needs a certain ad outcome,
 * it scripts the fake ad service in the callback handed to Flow, before the level starts. Clicks
 * and Advance then drive the game, while the call counters on the window singletons and the
 * analytics entries show which way it went.
 */
#include <gtest/gtest.h>

#include <string>

#include "levels/LevelHeader.h"
#include "platform/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/Flow.h"
#include "screens/GameOver.h"
#include "screens/OutOfMoves.h"

namespace brisolia::testing {
namespace {

using Format = FakeAdService::Format;

TEST(OutOfMovesTest, TheLastMoveOpensTheOfferSixTenthsLater) {
  Flow f;
  f.StartLevel();
  // One move is still left after these 71, so a whole second passes without an offer; the 72nd
  // SubMove below is what starts the delay.
  for (int i = 0; i < 71; ++i) f.state().SubMove();
  f.game.Advance(1.0);
  EXPECT_FALSE(f.IsOpen("OutOfMoves"));

  f.state().SubMove();
  // Brackets the 0.6 s delay: still closed at 0.55 s, open by 0.65 s.
  f.game.Advance(0.55);
  EXPECT_FALSE(f.IsOpen("OutOfMoves"));
  f.game.Advance(0.1);
  EXPECT_TRUE(f.IsOpen("OutOfMoves"));
  EXPECT_EQ(OutOfMoves::Singleton->showCalls, 1);
  EXPECT_EQ(GameOver::Singleton->winCalls + GameOver::Singleton->failCalls, 0);
}

TEST(OutOfMovesTest, TwoRewardedOffersGiveFortyMovesAndLowerTheChanceByFour) {
  Flow f(nullptr, [](FakeAdService& ads) {
    ads.SetDefaultLoad(Format::Rewarded, FakeLoad::Loaded);
    // Show results are used up one by one, so each of the two offers needs its own entry, while
    // the default load serves both.
    ads.QueueShow(Format::Rewarded, FakeShow::RewardAndClose);
    ads.QueueShow(Format::Rewarded, FakeShow::RewardAndClose);
  });
  f.StartLevel();
  const int chance = f.state().baseChance;

  int extra = 0;
  for (int offer = 0; offer < 2; ++offer) {
    f.SpendMoves();
    f.game.Advance(0.9);
    ASSERT_TRUE(f.IsOpen("OutOfMoves"));
    ASSERT_TRUE(f.game.Click("submitButton"));
    ASSERT_TRUE(f.game.Click("closeButton"));  // accept then decline: only the first acts
    f.game.Advance(0.5);
    // SpendMoves has emptied the counter before each offer, so moves() here is exactly what the ad
    // paid: 20 + 20 = 40.
    extra += f.state().moves();
    EXPECT_EQ(f.Label("CanvasGUI/levelHeader/moves/movesText"), "20");
    EXPECT_FALSE(f.IsOpen("OutOfMoves"));
  }
  EXPECT_EQ(extra, 40);
  EXPECT_EQ(f.state().baseChance, chance - 4);
  EXPECT_EQ(f.game.analytics().Count("extra_moves"), 2);
  EXPECT_EQ(f.game.analytics().Count("cancel_extra_moves"), 0);
  EXPECT_EQ(GameOver::Singleton->failCalls, 0);
  int shows = 0;
  // Shows are counted per ad object and the offers need not share one, so the total is summed over
  // all of them.
  for (auto& ad : f.ads->rewarded) shows += ad->showCalls;
  EXPECT_EQ(shows, 2);
}

TEST(OutOfMovesTest, DeclineLogsTheLevelAndOpensTheLossWindowSixTenthsLater) {
  Flow f(Flow::Prefs({{"level", 3}}));
  f.StartLevel();
  f.SpendMoves();
  f.game.Advance(0.9);
  ASSERT_TRUE(f.game.Click("closeButton"));
  ASSERT_TRUE(f.game.Click("submitButton"));  // too late: the offer is closing

  auto& entries = f.game.analytics().entries;
  int cancels = 0;
  for (auto& e : entries)
    if (e.event == "cancel_extra_moves") {
      ++cancels;
      ASSERT_EQ(e.params.size(), 1u);
      EXPECT_EQ(e.params[0].first, "level");
      // The level must be logged as an int64_t, because std::get throws when the variant holds
      // another type.
      EXPECT_EQ(std::get<int64_t>(e.params[0].second), 3);
    }
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(f.game.analytics().Count("extra_moves"), 0);
  // The loss is logged at the decline itself, before the loss window opens.
  EXPECT_EQ(f.game.analytics().Count("level_fail"), 1);

  f.game.Advance(0.55);
  EXPECT_FALSE(f.IsOpen("GameOver"));
  f.game.Advance(0.1);
  EXPECT_TRUE(f.IsOpen("GameOver"));
  EXPECT_EQ(GameOver::Singleton->title->text, "fail");
  EXPECT_EQ(f.ads->rewarded.size(), 2u);  // a fresh ad for the next offer
}

TEST(OutOfMovesTest, AnAdThatPaysNothingOpensTheOfferAgain) {
  struct Case {
    const char* name;
    FakeLoad load;
    FakeShow show;
  };
  const Case cases[] = {{"closed without reward", FakeLoad::Loaded, FakeShow::CloseWithoutReward},
                        {"failed to show", FakeLoad::Loaded, FakeShow::FailToShow},
                        {"failed to load", FakeLoad::Fails, FakeShow::Hold},
                        {"still loading", FakeLoad::Pending, FakeShow::Hold}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flow f(nullptr, [&c](FakeAdService& ads) {
      ads.SetDefaultLoad(Format::Rewarded, c.load);
      ads.QueueShow(Format::Rewarded, c.show);
    });
    f.StartLevel();
    f.SpendMoves();
    f.game.Advance(0.9);
    ASSERT_TRUE(f.game.Click("submitButton"));
    // The result is left unchecked on purpose: whether or not the button takes the click, the zero
    // cancel count below shows that it did not act as a decline.
    f.game.Click("closeButton");
    f.game.Advance(0.4);
    EXPECT_FALSE(f.IsOpen("OutOfMoves"));
    f.game.Advance(0.6);
    EXPECT_TRUE(f.IsOpen("OutOfMoves"));
    // The returning offer has to be usable again, or the player would sit at 0 moves with a dead
    // window.
    EXPECT_FALSE(OutOfMoves::Singleton->closing);
    EXPECT_TRUE(OutOfMoves::Singleton->button->interactable);
    EXPECT_EQ(f.state().moves(), 0);
    EXPECT_EQ(GameOver::Singleton->failCalls, 0);
    // The event counts accepted offers, not payouts: it is 1 here although no moves were gained.
    EXPECT_EQ(f.game.analytics().Count("extra_moves"), 1);
    EXPECT_EQ(f.game.analytics().Count("cancel_extra_moves"), 0);
  }
}

}  // namespace
}  // namespace brisolia::testing
