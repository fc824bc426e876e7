#include <gtest/gtest.h>

#include <string>

#include "account/Float72.h"
#include "account/ShopFixture.h"
#include "platform/DrawList.h"
#include "platform/MemoryNotificationService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingLift.h"
#include "platform/ui/UiSystem.h"
#include "screens/MenuHeader.h"
#include "screens/RewardFlight.h"

namespace brisolia::testing {
namespace {

/// Where in drawing order the first text run `text` and the first plain rectangle of alpha `alpha` come.
struct Order {
  int text = -1, dimming = -1;
};
Order DrawOrder(Engine& engine, const std::string& text) {
  DrawList list;
  engine.ui().Draw(list);
  Order o;
  for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
    const auto& item = list.items[i];
    if (o.text < 0 && item.kind == DrawItem::Kind::Text && item.text == text) o.text = i;
    if (o.dimming < 0 && item.kind == DrawItem::Kind::Rect && item.dst.w >= 540 && item.color.a > 0.5f) o.dimming = i;
  }
  return o;
}

size_t Flying(ShopGame& g) { return g.Find("CanvasCelebration/flights").children().size(); }

// A gain made in a window lands visibly in the header, which shows over the dimming meanwhile.
TEST(RewardFlightTest, ABoughtHeartFliesIntoTheHeaderDrawnOverTheShopsDimming) {
  ShopGame g(ShopGame::Prefs({{"gold", 200}, {"health", 3}}));
  ASSERT_TRUE(g.game.Click("shopButton"));
  g.game.Advance(0.4);
  Order before = DrawOrder(g.game.engine(), "3");
  ASSERT_GE(before.dimming, 0);
  EXPECT_LT(before.text, before.dimming);  // the header under the dimming, as any screen

  ASSERT_TRUE(g.game.Click("healthItem/buyButton"));
  EXPECT_EQ(g.Get<Label>("menuHeader/health/counter/text").text, "4");  // the number is the store's at once
  EXPECT_EQ(Flying(g), 1u);
  g.game.Advance(0.2);
  Order during = DrawOrder(g.game.engine(), "4");
  EXPECT_GT(during.text, during.dimming);

  auto& icon = *g.Find("CanvasCelebration/flights").children().front();
  const RectF start = g.game.engine().ui().PixelRect(icon);
  const RectF goal = g.game.engine().ui().PixelRect(g.Find("menuHeader/health/healthIcon"));
  g.game.Advance(0.3);
  const RectF later = g.game.engine().ui().PixelRect(icon);
  EXPECT_LT(std::abs(later.y - goal.y), std::abs(start.y - goal.y));  // on its way up

  g.game.Advance(1.0);
  EXPECT_EQ(Flying(g), 0u);
  EXPECT_FALSE(g.Find("menuHeader").GetComponent<SortingLift>()->lifted);
  Order after = DrawOrder(g.game.engine(), "4");
  EXPECT_LT(after.text, after.dimming);
  EXPECT_EQ(g.health(), 4);
}

TEST(RewardFlightTest, FortyGoldSendsAHandfulOfCoinsAndEveryOneLands) {
  ShopGame g;
  MenuHeader::Singleton->AddGold(40);
  EXPECT_EQ(Flying(g), static_cast<size_t>(RewardFlight::kMostIcons));
  EXPECT_EQ(RewardFlight::Singleton->flying(), RewardFlight::kMostIcons);
  g.game.Advance(RewardFlight::kFlightTime + RewardFlight::kStagger * RewardFlight::kMostIcons + 0.1);
  EXPECT_EQ(RewardFlight::Singleton->flying(), 0);
  EXPECT_EQ(Flying(g), 0u);
  EXPECT_FLOAT_EQ(g.Find("menuHeader/gold/counter").localScale.x, 1.f);
}

TEST(RewardFlightTest, CoinsWaitForAFullScreenAdToCloseBeforeTheyFly) {
  ShopGame g;
  // Above the flights: a strip that takes no taps (the save notice) hides nothing; a card whose
  // backdrop takes every tap (a full-screen ad) hides the screen.
  auto& ad = g.game.engine().CreateObject("HouseAd");
  ad.AddComponent<Canvas>().sortingOrder = 100;
  auto& backdrop = g.game.engine().CreateObject("backdrop", &ad);
  backdrop.AddComponent<RectTransform>().Stretch();
  backdrop.AddComponent<Image>().raycastTarget = true;
  auto& notice = g.game.engine().CreateObject("CanvasNotice");
  notice.AddComponent<Canvas>().sortingOrder = 20;
  notice.AddComponent<RectTransform>();
  MenuHeader::Singleton->AddGold(40);
  g.game.Advance(0.5);
  EXPECT_EQ(Flying(g), 0u);
  EXPECT_FALSE(g.Find("menuHeader").GetComponent<SortingLift>()->lifted);
  g.game.engine().Destroy(ad);
  g.game.Advance(0.05);
  EXPECT_EQ(Flying(g), static_cast<size_t>(RewardFlight::kMostIcons));
}

// Play at 0 health answers, and leads to more health.
TEST(RewardFlightTest, PlayAtNoHealthShakesAndOpensTheShopOrPointsAtTheHeartOffer) {
  for (bool offerUp : {false, true}) {
    SCOPED_TRACE(offerUp ? "heart offer up" : "no offer");
    // The offer already came up today (the fake device clock's day), or it is up.
    const int today = Float72::LocalDay(MemoryNotificationService{}.Now());
    ShopGame g(ShopGame::Prefs({{"health", 0}, {Float72::kKey, offerUp ? 1 : 0}, {Float72::kDayKey, today}}));
    g.game.Advance(0.1);
    auto& start = g.Find("startButton");
    const float rest = start.GetComponent<RectTransform>()->anchoredPosition.x;
    ASSERT_TRUE(g.game.Click("startButton"));
    float widest = 0, offerScale = 1;
    for (int i = 0; i < 40; ++i) {
      g.game.Advance(0.02);
      widest = std::max(widest, std::abs(start.GetComponent<RectTransform>()->anchoredPosition.x - rest));
      if (auto* label = Float72::Singleton->text.get())
        offerScale = std::max(offerScale, label->gameObject().localScale.x);
    }
    g.game.Advance(0.5);
    EXPECT_GT(widest, 8.f);
    EXPECT_NEAR(start.GetComponent<RectTransform>()->anchoredPosition.x, rest, 1e-3);
    EXPECT_EQ(g.health(), 0);
    const bool shopOpen = g.Find("BoosterShop/modalWindow").activeSelf();
    EXPECT_EQ(shopOpen, !offerUp);
    EXPECT_EQ(offerScale > 1.2f, offerUp);
  }
}

}  // namespace
}  // namespace brisolia::testing
