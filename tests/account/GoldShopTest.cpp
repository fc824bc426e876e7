/*
 * Follows the gold shop's advertisement entry from the opening of the shop to the paid reward,
 * with the ways it can go wrong: a tap before loading ends, a failed load, a failed show and a
 * close without reward. Tests tap the real buttons, move the scripted advertisement on by hand
 * through FinishLoad, EarnReward and Close, and check gold, label and button. The entry takes a
 * fresh advertisement after use, so tests keep a pointer to the old one and compare it with what
 * Ad returns later.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/FreeGoldEntry.h"
#include "account/GoldShop.h"
#include "account/ShopFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace brisolia::testing {
namespace {

class GoldShopTest : public ::testing::Test {
 protected:
  void Open(ShopGame& g) {
    ASSERT_TRUE(g.game.Click("goldShopButton"));
    g.game.Advance(0.3);
  }
  FreeGoldEntry& Entry(ShopGame& g) { return g.Get<FreeGoldEntry>("GoldShop/modalWindow/freeGoldButton"); }
  /// The advertisement the entry holds now.
  FakeRewardedAd& Ad(ShopGame& g) {
    // The cast gives the test the fake's controls and counters; it yields null if the entry holds
    // another kind of advertisement.
    auto ad = std::dynamic_pointer_cast<FakeRewardedAd>(Entry(g).rewardedAd);
    EXPECT_NE(ad, nullptr);
    return *ad;
  }
  std::string Text(ShopGame& g) { return Entry(g).buttonText->text; }
  bool Usable(ShopGame& g) { return Entry(g).button->interactable; }
};

TEST_F(GoldShopTest, BadgeRetiresForGoodOnTheFirstOpening) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  {
    // The inner scope ends this game before the next one starts over the same preferences, as a
    // restart would.
    ShopGame g(prefs);
    EXPECT_TRUE(g.Find("goldShopButton/badge").activeSelf());
    Open(g);
    EXPECT_TRUE(g.Find("GoldShop/modalWindow").activeSelf());
    EXPECT_EQ(g.game.analytics().Count("open_gold_shop"), 1);
    EXPECT_EQ(prefs->GetInt("free_gold_icon", 1), 0);
    EXPECT_FALSE(g.Find("goldShopButton/badge").activeSelf());
  }
  ShopGame again(prefs);
  EXPECT_FALSE(again.Find("goldShopButton/badge").activeSelf());
  Open(again);
  EXPECT_EQ(again.game.analytics().Count("open_gold_shop"), 1);  // every opening is logged
  ASSERT_TRUE(again.game.Click("GoldShop/modalWindow/closeButton"));
  again.game.Advance(0.4);
  Open(again);
  EXPECT_EQ(again.game.analytics().Count("open_gold_shop"), 2);
}

TEST_F(GoldShopTest, TapWhileLoadingWaitsThenPlaysOnceAndPaysForty) {
  ShopGame g;
  Open(g);
  // Taken from the idle entry, to check that the same label comes back after the reward.
  const std::string label = Text(g);
  auto* first = &Ad(g);
  ASSERT_FALSE(first->loaded);
  ASSERT_TRUE(g.game.Click("freeGoldButton"));
  EXPECT_EQ(Text(g), "Loading, please wait..");
  EXPECT_FALSE(Usable(g));
  EXPECT_EQ(first->showCalls, 0);

  first->FinishLoad(true);
  EXPECT_EQ(first->showCalls, 1);  // opens by itself
  EXPECT_TRUE(Usable(g));
  const int gold = g.gold();
  first->EarnReward({"coins", 1000});  // whatever the service says, 40
  first->Close();
  g.game.Advance(0.1);

  EXPECT_EQ(g.gold(), gold + 40);
  EXPECT_EQ(Text(g), label);
  auto* second = &Ad(g);
  ASSERT_NE(second, first);  // a fresh advertisement is loading
  EXPECT_EQ(second->loadCalls, 1);
  second->FinishLoad(true);
  EXPECT_EQ(second->showCalls, 0);  // no autoplay left over
  EXPECT_EQ(first->showCalls, 1);
}

TEST_F(GoldShopTest, TapWithALoadedAdOpensItAtOnceAndTheRewardPulsesTheGold) {
  ShopGame g;
  Open(g);
  Ad(g).FinishLoad(true);
  ASSERT_TRUE(g.game.Click("freeGoldButton"));
  EXPECT_EQ(Ad(g).showCalls, 1);
  const int gold = g.gold();
  Ad(g).EarnReward();
  // Catches the icon in the middle of its pulse, where it has to be more than 1.2 times its normal
  // size.
  g.game.Advance(0.06);
  EXPECT_EQ(g.gold(), gold + 40);
  EXPECT_EQ(g.game.prefs().GetInt("gold", -1), gold + 40);
  EXPECT_GT(g.Find("menuHeader/gold/goldIcon").localScale.x, 1.2f);
  EXPECT_EQ(g.Get<Label>("menuHeader/gold/counter/text").text, std::to_string(gold + 40));
}

// Without a reward the entry must not stay dead: label back, button usable, a fresh load.
TEST_F(GoldShopTest, AdClosedWithoutRewardOrFailingToShowGivesTheEntryBack) {
  // Both endings have to leave the entry in the same state, so they share the checks; a new game
  // per round keeps anything from carrying over.
  for (bool failToShow : {false, true}) {
    SCOPED_TRACE(failToShow ? "fails to show" : "closed without reward");
    ShopGame g;
    Open(g);
    const std::string label = Text(g);
    auto* used = &Ad(g);
    used->FinishLoad(true);
    // Queued before the tap, because the tap shows the loaded advertisement at once.
    g.ads->QueueShow(FakeAdService::Format::Rewarded, failToShow ? FakeShow::FailToShow : FakeShow::CloseWithoutReward);
    const int gold = g.gold();
    ASSERT_TRUE(g.game.Click("freeGoldButton"));
    g.game.Advance(0.1);

    EXPECT_EQ(g.gold(), gold);
    EXPECT_EQ(Text(g), label);
    EXPECT_TRUE(Usable(g));
    auto* fresh = &Ad(g);
    ASSERT_NE(fresh, used);
    EXPECT_EQ(fresh->loadCalls, 1);
    // The earlier tap was spent on the used advertisement: the fresh one loads, waits, and opens
    // only on the next tap.
    fresh->FinishLoad(true);
    EXPECT_EQ(fresh->showCalls, 0);
    ASSERT_TRUE(g.game.Click("freeGoldButton"));
    EXPECT_EQ(fresh->showCalls, 1);
  }
}

TEST_F(GoldShopTest, TapAfterALoadFailureStartsANewLoad) {
  ShopGame g;
  Open(g);
  auto* failed = &Ad(g);
  failed->FinishLoad(false);
  // The failure does not lock the entry, since the player's next tap is what asks for a new load.
  EXPECT_TRUE(Usable(g));

  ASSERT_TRUE(g.game.Click("freeGoldButton"));
  EXPECT_EQ(Text(g), "Loading, please wait..");
  EXPECT_FALSE(Usable(g));
  auto* retry = &Ad(g);
  ASSERT_NE(retry, failed);
  EXPECT_EQ(retry->loadCalls, 1);
  retry->FinishLoad(true);
  EXPECT_EQ(retry->showCalls, 1);  // the waiting tap still plays it
}

TEST_F(GoldShopTest, RewardReportedJustAfterTheCloseStillPaysOnce) {
  ShopGame g;
  Open(g);
  auto* used = &Ad(g);
  used->FinishLoad(true);
  ASSERT_TRUE(g.game.Click("freeGoldButton"));
  const int gold = g.gold();
  // Counted after the tap and before the close, so a single replacement shows as made + 1.
  const size_t made = g.ads->rewarded.size();
  used->Close();
  // Here the reward follows the close, so the entry still has to pay for an advertisement that is
  // already over.
  used->EarnReward();
  g.game.Advance(0.1);
  EXPECT_EQ(g.gold(), gold + 40);
  EXPECT_EQ(g.ads->rewarded.size(), made + 1);  // one fresh advertisement, not two
  EXPECT_TRUE(Usable(g));
}

}  // namespace
}  // namespace brisolia::testing
