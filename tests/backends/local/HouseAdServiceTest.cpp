/*
 * Drives the house ad service through an Engine with its own clock, input and interface, and
 * checks both the events an ad raises and the objects it puts on screen. A test makes a service
 * with a chosen fill rate, latency, reward time and seed, hooks counters to an ad, calls Load,
 * moves the clock, then calls Show and taps the close button. Load results and failed shows arrive
 * only once the clock moves, so the Advance and Step calls between the checks matter. Cards and
 * banners are looked up by object path, which makes those paths part of what is tested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace brisolia;

namespace {

/// Counts what one ad raises.
struct Seen {
  int loaded = 0, failedToLoad = 0, rewards = 0, closed = 0, failedToShow = 0;
  std::string rewardType;
};

// The listeners hold a reference to seen, so it must stay alive as long as the ad can still raise
// events.
template <class Ad>
void Watch(Ad& ad, Seen& seen) {
  ad.OnAdLoaded.Add([&seen] { ++seen.loaded; });
  ad.OnAdFailedToLoad.Add([&seen](const std::string&) { ++seen.failedToLoad; });
  ad.OnAdClosed.Add([&seen] { ++seen.closed; });
  ad.OnAdFailedToShow.Add([&seen](const std::string&) { ++seen.failedToShow; });
  // The check depends on Ad, so for an ad type without this event the branch is discarded instead
  // of failing to compile.
  if constexpr (requires { ad.OnUserEarnedReward; })
    ad.OnUserEarnedReward.Add([&seen](const AdReward& r) {
      ++seen.rewards;
      seen.rewardType = r.type;
    });
}

struct HouseAdTest : ::testing::Test {
  Engine engine{EngineConfig{}};  // 540 x 960: half the 1080 x 1920 reference

  // A fill of 0 never loads and 1 always does; latency and rewarded are in seconds. The fixed
  // default seed keeps the fill draw repeatable.
  std::shared_ptr<HouseAdService> Service(double fill, double latency = 0.5, double rewarded = 3, uint32_t seed = 7) {
    return std::make_shared<HouseAdService>(HouseAdOptions{fill, latency, rewarded, seed});
  }
  /// Taps the middle of an object's rectangle, as the player would.
  void TapOn(const std::string& path) {
    GameObject* o = engine.Find(path);
    // The assertion leaves only TapOn, so after a missing object the calling test goes on with no
    // tap delivered.
    ASSERT_NE(o, nullptr) << path;
    RectF px = engine.ui().PixelRect(*o);
    // The tap goes through the input system instead of straight to the Button, so whatever covers
    // the point can take it.
    engine.input().DeliverTap({px.x + px.w / 2, px.y + px.h / 2});
  }
  std::string CountdownText() {
    GameObject* text = engine.Find("HouseAd/card/plate/text");
    // A missing card gives a readable text instead of a null dereference, and the comparison then
    // fails with it.
    return text ? text->GetComponent<Label>()->text : "<no card>";
  }
};

}  // namespace

TEST_F(HouseAdTest, NoFillFailsEveryLoadOfEveryFormat) {
  auto ads = Service(0.0);
  std::vector<std::shared_ptr<InterstitialAd>> interstitials;
  std::vector<Seen> seen(6);
  // Slots 0 to 3 belong to the interstitials and slot 4 to the rewarded ad; the banner is judged
  // by its own state below.
  for (int i = 0; i < 4; ++i) {
    interstitials.push_back(ads->CreateInterstitial("i"));
    Watch(*interstitials.back(), seen[i]);
    interstitials.back()->Load();
  }
  auto rewarded = ads->CreateRewarded("r");
  Watch(*rewarded, seen[4]);
  rewarded->Load();
  auto banner = ads->CreateBanner("b");
  banner->Load();

  // One second is past the default latency of 0.5, so every load has had its answer.
  engine.Advance(1.0);
  for (auto& s : seen) EXPECT_EQ(s.loaded, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i].failedToLoad, 1) << i;
  for (auto& ad : interstitials) EXPECT_FALSE(ad->IsLoaded());
  EXPECT_FALSE(rewarded->IsLoaded());
  EXPECT_FALSE(banner->IsLoaded());
  EXPECT_EQ(banner->Height(), 0);
  EXPECT_EQ(engine.Find("HouseBanner"), nullptr);
}

TEST_F(HouseAdTest, LoadCompletesAfterTheLatencyOnTheGameClockNeverInsideLoad) {
  // Latency 0 is the edge case: even then the event has to wait for the clock and may not come
  // from inside Load.
  for (double latency : {0.0, 0.5, 2.0}) {
    SCOPED_TRACE(latency);
    auto ads = Service(1.0, latency);
    auto ad = ads->CreateInterstitial("i");
    Seen seen;
    Watch(*ad, seen);
    ad->Load();
    EXPECT_EQ(seen.loaded, 0);
    EXPECT_FALSE(ad->IsLoaded());
    // Checks just before the load is due: for 0.5 the clock stands at 0.45 with nothing raised,
    // then the next 0.1 brings it to 0.55. With latency 0 the subtraction would give a negative
    // step.
    if (latency > 0.1) {
      engine.Advance(latency - 0.05);
      EXPECT_EQ(seen.loaded, 0);
    }
    engine.Advance(0.1);
    EXPECT_EQ(seen.loaded, 1);
    EXPECT_TRUE(ad->IsLoaded());
    engine.Advance(3);
    EXPECT_EQ(seen.loaded, 1);
  }
}

TEST_F(HouseAdTest, FillDrawFollowsItsSeedAndLeavesTheSharedRandomAlone) {
  // Writes one digit per ad, 1 for loaded and 0 for not, so two runs compare as strings. Each call
  // makes a new service, so the draw starts again from its seed.
  auto outcomes = [&](uint32_t seed) {
    auto ads = Service(0.5, 0.1, 3, seed);
    std::vector<std::shared_ptr<RewardedAd>> made;
    for (int i = 0; i < 40; ++i) {
      made.push_back(ads->CreateRewarded("r"));
      made.back()->Load();
    }
    engine.Advance(0.3);
    std::string result;
    for (auto& ad : made) result += ad->IsLoaded() ? '1' : '0';
    return result;
  };
  const auto drawsBefore = engine.random().draws();
  std::string a = outcomes(11), b = outcomes(11);
  EXPECT_EQ(a, b);
  // Both digits must occur, or a service that always or never fills would pass the comparison
  // above.
  EXPECT_NE(a.find('1'), std::string::npos);
  EXPECT_NE(a.find('0'), std::string::npos);
  // An unchanged draw count means that loading ads cannot shift the sequence the engine's other
  // users of this generator get.
  EXPECT_EQ(engine.random().draws(), drawsBefore);
}

TEST_F(HouseAdTest, RewardedCountsDownAndRewardsOnlyAfterItsSeconds) {
  auto ads = Service(1.0, 0.1, 3);
  auto ad = ads->CreateRewarded("r");
  Seen seen;
  Watch(*ad, seen);
  ad->Load();
  engine.Advance(0.2);
  ASSERT_TRUE(ad->IsLoaded());

  ad->Show();
  ASSERT_NE(engine.Find("HouseAd/closeButton"), nullptr);
  EXPECT_EQ(CountdownText(), "Reward in 3");
  // The card shows the seconds left rounded up: 3 - 1.05 = 1.95 reads as 2, and a second later
  // 0.95 reads as 1. Stepping a little past the whole second keeps the check off the exact
  // boundary.
  engine.Advance(1.05);
  EXPECT_EQ(CountdownText(), "Reward in 2");
  engine.Advance(1.0);
  EXPECT_EQ(CountdownText(), "Reward in 1");
  engine.Advance(0.85);  // 2.9 s shown
  EXPECT_EQ(seen.rewards, 0);
  engine.Advance(0.15);
  EXPECT_EQ(seen.rewards, 1);
  EXPECT_EQ(seen.rewardType, "coins");
  EXPECT_EQ(CountdownText(), "Reward earned!");
  EXPECT_EQ(seen.closed, 0);  // the card stays until the player closes it

  TapOn("HouseAd/closeButton");
  EXPECT_EQ(seen.closed, 1);
  // The close event comes during the tap itself, while the card is looked for only after the clock
  // has moved.
  engine.Advance(0.1);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);
  EXPECT_EQ(seen.rewards, 1);
}

TEST_F(HouseAdTest, ClosingARewardedCardEarlyGivesNoReward) {
  auto ads = Service(1.0, 0.1, 3);
  auto ad = ads->CreateRewarded("r");
  Seen seen;
  Watch(*ad, seen);
  ad->Load();
  engine.Advance(0.2);
  ad->Show();
  engine.Advance(2.5);
  TapOn("HouseAd/closeButton");
  EXPECT_EQ(seen.closed, 1);
  // The card was closed at 2.5 of its 3 seconds. Five more seconds would let a countdown that
  // survived the close reach its end and pay out.
  engine.Advance(5);
  EXPECT_EQ(seen.rewards, 0);
  EXPECT_EQ(seen.closed, 1);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);
}

TEST_F(HouseAdTest, InterstitialCardClosesWithItsButtonAndIsUsedOnce) {
  auto ads = Service(1.0, 0.1);
  auto ad = ads->CreateInterstitial("i");
  Seen seen;
  Watch(*ad, seen);
  ad->Load();
  engine.Advance(0.2);
  ad->Show();
  GameObject* card = engine.Find("HouseAd");
  ASSERT_NE(card, nullptr);
  // The banner's canvas uses 8, so the card sorts above the strip.
  EXPECT_EQ(card->GetComponent<Canvas>()->sortingOrder, 100);
  engine.Advance(30);
  EXPECT_EQ(seen.closed, 0);  // no timeout: only the player closes it

  TapOn("HouseAd/closeButton");
  EXPECT_EQ(seen.closed, 1);
  EXPECT_FALSE(ad->IsLoaded());
  engine.Step(1.0 / 60);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);

  // An ad is good for one show. The failure is reported on the next step, not inside Show, so the
  // counter is still 0 right after the call.
  ad->Show();  // used up
  EXPECT_EQ(seen.failedToShow, 0);
  engine.Step(1.0 / 60);
  EXPECT_EQ(seen.failedToShow, 1);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);
}

TEST_F(HouseAdTest, ShowBeforeLoadFailsOnTheNextFrame) {
  auto ads = Service(1.0, 1.0);
  auto interstitial = ads->CreateInterstitial("i");
  auto rewarded = ads->CreateRewarded("r");
  Seen si, sr;
  Watch(*interstitial, si);
  Watch(*rewarded, sr);
  // The two ads are unready in different ways: the interstitial is still loading, with a latency
  // of 1 second, and the rewarded ad was never asked to load.
  interstitial->Load();
  interstitial->Show();
  rewarded->Show();
  EXPECT_EQ(si.failedToShow + sr.failedToShow, 0);
  engine.Step(1.0 / 60);
  EXPECT_EQ(si.failedToShow, 1);
  EXPECT_EQ(sr.failedToShow, 1);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);
}

TEST_F(HouseAdTest, TheCardBlocksTapsOnTheGameBelowIt) {
  auto& gameCanvas = engine.CreateObject("Game");
  gameCanvas.AddComponent<Canvas>();
  auto& under = engine.CreateObject("under", &gameCanvas);
  // The button fills the whole canvas, so a tap that gets past the card counts as a click wherever
  // it lands.
  under.AddComponent<RectTransform>().Stretch();
  under.AddComponent<Image>();
  int clicks = 0;
  under.AddComponent<Button>().AddListener([&clicks] { ++clicks; });
  std::vector<Tap> taps;
  engine.input().Subscribe([&taps](const Tap& t) { taps.push_back(t); });

  auto ads = Service(1.0, 0.1);
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded);
    std::shared_ptr<InterstitialAd> i;
    std::shared_ptr<RewardedAd> r;
    if (rewarded) (r = ads->CreateRewarded("r"))->Load();
    else (i = ads->CreateInterstitial("i"))->Load();
    engine.Advance(0.2);
    if (rewarded) r->Show();
    else i->Show();
    // In the second round the list still holds the taps of the first, including the one that
    // rightly reached the game.
    taps.clear();
    // Corners of the backdrop, the middle of the card, the logo.
    for (Vec2 at : {Vec2{5, 5}, Vec2{535, 955}, Vec2{270, 480}, Vec2{270, 250}}) engine.input().DeliverTap(at);
    EXPECT_EQ(clicks, 0);
    for (auto& t : taps) EXPECT_TRUE(t.overInterface);

    TapOn("HouseAd/closeButton");
    // The step lets the closed card go before its middle is tapped again. That click must get
    // through, which shows that the card caused the zeros above.
    engine.Step(1.0 / 60);
    engine.input().DeliverTap({270, 480});
    EXPECT_EQ(clicks, 1);
    clicks = 0;
  }
}

TEST_F(HouseAdTest, BannerStripAppearsAtTheBottomAfterItLoads) {
  auto ads = Service(1.0, 0.5);
  auto banner = ads->CreateBanner("b");
  banner->Load();
  EXPECT_EQ(banner->Height(), 0);
  // The clock stands at 0.3 of the 0.5 second latency here and at 0.6 after the next advance.
  engine.Advance(0.3);
  EXPECT_FALSE(banner->IsLoaded());
  EXPECT_EQ(engine.Find("HouseBanner"), nullptr);
  engine.Advance(0.3);
  ASSERT_TRUE(banner->IsLoaded());
  GameObject* root = engine.Find("HouseBanner");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder, 8);
  EXPECT_FLOAT_EQ(banner->Height(), 75);  // 150 units at half scale
  RectF strip = engine.ui().PixelRect(*engine.Find("HouseBanner/strip"));
  // On a screen of 540 by 960 this puts the strip flush with the edge and across the full width.
  EXPECT_FLOAT_EQ(strip.y + strip.h, 960);
  EXPECT_FLOAT_EQ(strip.w, 540);

  // Height follows the current screen: at the reference size the scale is 1, so the same 150 units
  // give 150 pixels.
  engine.SetScreenSize({1080, 1920});
  EXPECT_FLOAT_EQ(banner->Height(), 150);
}

TEST_F(HouseAdTest, CardsAndStripShowTheArtTheGameGivesAndNothingOfTheirOwn) {
  HouseAdOptions options{1.0, 0.1, 3, 7};
  // Each text and sprite is different, so two fields swapped on the card would show.
  options.art.name = "Some Game";
  options.art.headline = "A headline";
  options.art.tagline = "A tagline";
  options.art.playText = "Go";
  options.art.bannerText = "A banner line";
  options.art.logoSprite = "Sprites/Test/logo";
  options.art.interstitialButtonSprite = "Sprites/Test/green";
  options.art.bannerSprite = "Sprites/Test/strip";
  auto ads = std::make_shared<HouseAdService>(options);
  auto ad = ads->CreateInterstitial("i");
  auto banner = ads->CreateBanner("b");
  ad->Load();
  banner->Load();
  engine.Advance(0.2);
  ad->Show();

  // A missing object becomes a text with its path, so the failed comparison says which one was not
  // found.
  auto text = [this](const std::string& path) {
    GameObject* o = engine.Find(path);
    return o ? o->GetComponent<Label>()->text : "<missing " + path + ">";
  };
  auto sprite = [this](const std::string& path) {
    GameObject* o = engine.Find(path);
    return o ? o->GetComponent<Image>()->sprite : "<missing " + path + ">";
  };
  EXPECT_EQ(text("HouseAd/card/logo/name"), "Some Game");
  EXPECT_EQ(text("HouseAd/card/headline"), "A headline");
  EXPECT_EQ(text("HouseAd/card/tagline"), "A tagline");
  // The interstitial shows the play text at the same path where a rewarded card shows its
  // countdown.
  EXPECT_EQ(text("HouseAd/card/plate/text"), "Go");
  EXPECT_EQ(text("HouseBanner/strip/text"), "A banner line");
  EXPECT_EQ(sprite("HouseAd/card/logo"), "Sprites/Test/logo");
  EXPECT_EQ(sprite("HouseAd/card/plate"), "Sprites/Test/green");
  EXPECT_EQ(sprite("HouseBanner/strip"), "Sprites/Test/strip");
}

TEST_F(HouseAdTest, DestroyedInterstitialRaisesNothingAndTakesItsCardAway) {
  auto ads = Service(1.0, 0.5);
  auto loading = ads->CreateInterstitial("i");
  Seen seen;
  Watch(*loading, seen);
  loading->Load();
  loading->Destroy();
  // The clock passes the 0.5 second latency, so a load that Destroy had not cancelled would be
  // counted here.
  engine.Advance(1);
  EXPECT_EQ(seen.loaded, 0);
  EXPECT_FALSE(loading->IsLoaded());

  auto shown = ads->CreateInterstitial("i");
  Watch(*shown, seen);
  shown->Load();
  engine.Advance(1);
  shown->Show();
  shown->Destroy();
  engine.Step(1.0 / 60);
  EXPECT_EQ(engine.Find("HouseAd"), nullptr);
  // Taking the card away through Destroy is not a close by the player, so no close event may
  // follow.
  EXPECT_EQ(seen.closed, 0);
}
