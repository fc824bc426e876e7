/*
 * Plays the free-health offer inside the running game: when it comes up, what a tap pays, how its
 * label and heart move, and how a stored flag brings it back. Tests start a ShopGame with chosen
 * preferences, advance its time and tap by scene path. The helpers read the offer through its
 * Singleton, so a ShopGame has to exist before they are called.
 */
#include <gtest/gtest.h>

#include "account/Float72.h"
#include "account/ShopFixture.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace brisolia::testing {
namespace {

class Float72Test : public ::testing::Test {
 protected:
  Float72& Offer() { return *Float72::Singleton; }
  // Three things have to agree: the component's flag, the label's object and the stored
  // showFloat72, from which a restart brings the offer back.
  bool Up(ShopGame& g) {
    return Offer().visible && Offer().text->gameObject().activeSelf() && g.game.prefs().GetInt("showFloat72", 0) == 1;
  }
  float HeartY() { return Offer().heart->gameObject().GetComponent<RectTransform>()->anchoredPosition.y; }
  float TextScale() { return Offer().text->gameObject().localScale.x; }
};

TEST_F(Float72Test, TapPaysTwoHealthOnceWithTheHeartAndLabelAnimation) {
  ShopGame g(ShopGame::Prefs({{"health", 0}}));
  g.game.Advance(0.05);
  ASSERT_TRUE(Up(g));
  EXPECT_FLOAT_EQ(TextScale(), 1.f);
  EXPECT_FLOAT_EQ(Offer().heart->alpha, 0.f);

  ASSERT_TRUE(g.game.Click("float72/text"));
  EXPECT_EQ(g.health(), 2);
  EXPECT_EQ(g.game.prefs().GetInt("showFloat72", -1), 0);
  EXPECT_FLOAT_EQ(Offer().heart->alpha, 1.f);
  g.game.Advance(0.12);
  EXPECT_NEAR(TextScale(), 1.1f, 0.02f);
  ASSERT_TRUE(g.game.Click("float72/text"));  // a second tap while it animates
  EXPECT_EQ(g.health(), 2);
  // 0.12 + 0.7 = 0.82 s since the tap, just past the end of the fade; the 0.45 below makes 1.27 s,
  // past the end of the rise.
  g.game.Advance(0.7);
  EXPECT_FLOAT_EQ(Offer().heart->alpha, 0.f);             // faded out at 0.8 s
  EXPECT_LT(HeartY(), 2 * Float72::kUnitsPerWorld);       // still rising until 1.2 s
  EXPECT_FALSE(Offer().text->gameObject().activeSelf());  // shrunk away at 0.46 s and hidden
  g.game.Advance(0.45);
  EXPECT_FLOAT_EQ(HeartY(), 2 * Float72::kUnitsPerWorld);
  EXPECT_EQ(g.Get<Label>("menuHeader/health/counter/text").text, "2");
}

TEST_F(Float72Test, ComesUpAtZeroHealthOncePerDay) {
  ShopGame g(ShopGame::Prefs({{"health", 0}}));
  g.game.Advance(0.05);
  ASSERT_TRUE(Up(g));
  ASSERT_TRUE(g.game.Click("float72/text"));
  g.game.Advance(1.0);

  // The tap paid two, so two losses bring health back to zero and only the day's limit can hold
  // the offer down.
  AccountStore::Singleton().SubHealth();
  AccountStore::Singleton().SubHealth();
  g.game.Advance(0.1);
  EXPECT_FALSE(Offer().visible);  // taken today already

  g.game.notifications().now += 24 * 3600;
  g.game.Advance(0.1);
  EXPECT_TRUE(Up(g));
  EXPECT_FLOAT_EQ(TextScale(), 1.f);
}

TEST_F(Float72Test, StaysDownWhileThePlayerHasHealth) {
  ShopGame g;
  g.game.Advance(1.0);
  EXPECT_FALSE(Offer().visible);
  EXPECT_FALSE(Offer().text->gameObject().activeSelf());
  EXPECT_FALSE(g.game.Click("float72/text"));
}

TEST_F(Float72Test, AnOfferLeftUpIsUpAgainAfterARestartAndPaysOnce) {
  auto prefs = ShopGame::Prefs({{"showFloat72", 1}});
  ShopGame g(prefs);
  ASSERT_TRUE(Up(g));
  ASSERT_TRUE(g.game.Click("float72/text"));
  ASSERT_TRUE(g.game.Click("float72/text"));
  // Ten to start with plus one payment of two; the second tap adds nothing.
  EXPECT_EQ(g.health(), 12);
}

TEST_F(Float72Test, ShowWhileUpResetsTheLabelAndKeepsTheHeartInvisible) {
  ShopGame g(ShopGame::Prefs({{"showFloat72", 1}}));
  Offer().text->gameObject().SetLocalScale(0.4f);
  Offer().Show();
  EXPECT_FLOAT_EQ(TextScale(), 1.f);
  EXPECT_FLOAT_EQ(Offer().heart->alpha, 0.f);
  EXPECT_TRUE(Up(g));
}

}  // namespace
}  // namespace brisolia::testing
