/*
 * Buys health and boosters in the shop window of a running game and checks what a sale changes:
 * gold, counts, stored preferences, labels and pulsing icons. A table gives each item's scene
 * name, price, preference key and starting count, and the price tests loop over it with a new game
 * per row. Tests tap the real buttons by path and then advance the time, because the animations
 * need some to show.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/ShopFixture.h"
#include "account/ShopItem.h"
#include "boosters/BoosterStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/ShopScreens.h"

namespace brisolia::testing {
namespace {

struct Entry {
  ShopItemType type;
  const char* name;
  int price;
  const char* key;  ///< preference that holds the count
  // What a game with no stored count begins with, so one sale has to leave startCount + 1.
  int startCount;
};

// Some tests pick a row by its place, [0] for health and [3] for the spinner, so the order
// matters.
const Entry kEntries[] = {{ShopItemType::Health, "healthItem", prices::kHealth, "health", 10},
                          {ShopItemType::Dynamite, "dynamiteItem", prices::kDynamite, "dynamites", 10},
                          {ShopItemType::Bomb, "bombItem", prices::kBomb, "bombs", 5},
                          {ShopItemType::Spinner, "spinnerItem", prices::kSpinner, "spinners", 5}};

ShopItem& Item(ShopGame& g, const Entry& e) {
  return g.Get<ShopItem>(std::string("BoosterShop/modalWindow/") + e.name);
}

void OpenShop(ShopGame& g) {
  ASSERT_TRUE(g.game.Click("shopButton"));
  g.game.Advance(0.3);
}

TEST(ShopItemTest, GoldEqualToThePriceBuysAndLeavesNothing) {
  for (const auto& e : kEntries) {
    SCOPED_TRACE(e.name);
    // Gold exactly at the price is the least that buys; a test for "more than the price" would
    // refuse this sale.
    ShopGame g(ShopGame::Prefs({{"gold", e.price}}));
    OpenShop(g);
    auto& item = Item(g, e);
    ASSERT_TRUE(g.game.Click(std::string(e.name) + "/buyButton"));
    EXPECT_EQ(g.gold(), 0);
    EXPECT_EQ(item.count(), e.startCount + 1);
    EXPECT_EQ(g.game.prefs().GetInt(e.key, -1), e.startCount + 1);
    EXPECT_EQ(g.game.prefs().GetInt("gold", -1), 0);
    // Early enough to catch the icon enlarged; half a second later it has to be back at its normal
    // size.
    g.game.Advance(0.05);
    EXPECT_GT(item.GetIcon()->localScale.x, 1.f);  // the entry's icon pulses
    g.game.Advance(0.5);
    EXPECT_FLOAT_EQ(item.GetIcon()->localScale.x, 1.f);
    EXPECT_EQ(item.countText->text, std::to_string(e.startCount + 1));
  }
}

TEST(ShopItemTest, OneGoldShortChangesNothingAndNothingMoves) {
  for (const auto& e : kEntries) {
    SCOPED_TRACE(e.name);
    ShopGame g(ShopGame::Prefs({{"gold", e.price - 1}}));
    OpenShop(g);
    auto& item = Item(g, e);
    // Cleared after the shop has opened, so the writes checked below can come only from the
    // refused buy.
    g.game.prefs().ClearWrites();
    ASSERT_TRUE(g.game.Click(std::string(e.name) + "/buyButton"));
    g.game.Advance(0.05);
    EXPECT_EQ(g.gold(), e.price - 1);
    EXPECT_EQ(item.count(), e.startCount);
    EXPECT_TRUE(g.game.prefs().writes().empty());
    EXPECT_FLOAT_EQ(item.GetIcon()->localScale.x, 1.f);
    EXPECT_FLOAT_EQ(g.Find("menuHeader/health/healthIcon").localScale.x, 1.f);
  }
}

TEST(ShopItemTest, OnlyTheIconOfTheTypeIsShownWithPriceAndCount) {
  ShopGame g;
  OpenShop(g);
  const char* icons[] = {"healthIcon", "dynamiteIcon", "bombIcon", "spinnerIcon"};
  for (const auto& e : kEntries) {
    auto& item = Item(g, e);
    // The icons are listed in the order of the enum's numbers, so exactly one of the four has to
    // be active for each item.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(item.gameObject().Find(icons[i])->activeSelf(), i == static_cast<int>(e.type)) << e.name << icons[i];
    EXPECT_EQ(item.priceText->text, std::to_string(e.price));
    EXPECT_EQ(item.countText->text, std::to_string(e.startCount));
  }
}

TEST(ShopItemTest, BuyingHealthPulsesTheEntryAndTheHeader) {
  ShopGame g;
  OpenShop(g);
  auto& item = Item(g, kEntries[0]);
  auto& headerIcon = g.Find("menuHeader/health/healthIcon");
  ASSERT_TRUE(g.game.Click("healthItem/buyButton"));

  // A new game starts with 10 health and 200 gold, so one sale gives 11 and 200 less the price.
  EXPECT_EQ(g.health(), 11);
  EXPECT_EQ(g.gold(), 200 - prices::kHealth);
  EXPECT_EQ(g.Get<Label>("menuHeader/health/counter/text").text, "11");
  EXPECT_EQ(g.Get<Label>("menuHeader/gold/counter/text").text, std::to_string(200 - prices::kHealth));
  g.game.Advance(0.06);
  EXPECT_GT(item.GetIcon()->localScale.x, 1.2f);
  EXPECT_GT(headerIcon.localScale.x, 1.2f);
  EXPECT_EQ(item.countText->text, "11");
  g.game.Advance(0.4);
  EXPECT_FLOAT_EQ(item.GetIcon()->localScale.x, 1.f);
  EXPECT_FLOAT_EQ(headerIcon.localScale.x, 1.f);
}

TEST(ShopItemTest, BuyingAgainDuringThePulseBuysAgain) {
  ShopGame g;
  OpenShop(g);
  const int bombs = BoosterStore::Singleton().bombs();
  ASSERT_TRUE(g.game.Click("bombItem/buyButton"));
  g.game.Advance(0.05);
  // The first sale's pulse is still running after 0.05 s and must not swallow this tap.
  ASSERT_TRUE(g.game.Click("bombItem/buyButton"));
  EXPECT_EQ(BoosterStore::Singleton().bombs(), bombs + 2);
  EXPECT_EQ(g.gold(), 200 - 2 * prices::kBomb);
  // Every booster key is written with a sale.
  EXPECT_EQ(g.game.prefs().GetInt("bombs", -1), bombs + 2);
  EXPECT_TRUE(g.game.prefs().HasKey("dynamites"));
  EXPECT_TRUE(g.game.prefs().HasKey("spinners"));
}

TEST(ShopItemTest, EntryFollowsCountsChangedElsewhere) {
  ShopGame g;
  OpenShop(g);
  auto& item = Item(g, kEntries[3]);
  // Changes the count without going through the shop entry; 5 - 1 = 4 has to reach its label
  // within 0.03 s.
  BoosterStore::Singleton().SubCount(BoosterType::Spinner);
  g.game.Advance(0.03);
  EXPECT_EQ(item.countText->text, "4");
}

TEST(ShopItemTest, CloseButtonClosesTheShop) {
  ShopGame g;
  OpenShop(g);
  ASSERT_TRUE(g.game.Click("BoosterShop/modalWindow/closeButton"));
  g.game.Advance(0.4);
  EXPECT_FALSE(g.Find("BoosterShop/modalWindow").activeSelf());
  // The tap finds no usable button once the window is hidden, so a closed shop sells nothing.
  EXPECT_FALSE(g.game.Click("healthItem/buyButton"));
}

}  // namespace
}  // namespace brisolia::testing

namespace brisolia::testing {
namespace {

// A refused buy says so where the player looks, at its price, and nothing else moves.
TEST(ShopItemTest, ARefusedBuyShakesItsPriceAndThePriceComesBackToRest) {
  ShopGame g(ShopGame::Prefs({{"gold", prices::kBomb - 1}}));
  ASSERT_TRUE(g.game.Click("shopButton"));
  g.game.Advance(0.3);
  auto& price = *g.Find("bombItem/price").GetComponent<RectTransform>();
  auto& other = *g.Find("spinnerItem/price").GetComponent<RectTransform>();
  // Both prices rest at the same x, so this one value also shows that the other price stays still.
  const float rest = price.anchoredPosition.x;
  ASSERT_TRUE(g.game.Click("bombItem/buyButton"));
  float widest = 0;
  // 30 steps of 0.02 s cover 0.6 s; the widest distance is gathered on the way, because a single
  // look could catch the price just as it passes its resting place.
  for (int i = 0; i < 30; ++i) {
    g.game.Advance(0.02);
    widest = std::max(widest, std::abs(price.anchoredPosition.x - rest));
    EXPECT_FLOAT_EQ(other.anchoredPosition.x, rest);
  }
  EXPECT_GT(widest, 5.f);
  EXPECT_NEAR(price.anchoredPosition.x, rest, 1e-3);
  EXPECT_EQ(g.gold(), prices::kBomb - 1);
}

}  // namespace
}  // namespace brisolia::testing
