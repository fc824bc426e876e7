/*
 * Checks how the level-end interstitial is loaded, shown and replaced, and that the caller's
 * callback runs once whether the ad closes, fails or is not there. The component holds one ad at a
 * time, requested at Start. ShowAd either shows a loaded ad and leaves the callback to its closing
 * or failure, or runs the callback at once. A used ad is destroyed and a fresh one requested,
 * while a failed load is not retried.
 */
#include "services/LevelAd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/fake/FakeAdService.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace brisolia {
namespace {

struct LevelAdTest : ::testing::Test {
  // Must stay declared above engine: members are initialised in declaration order, and the
  // engine's configuration takes this pointer.
  std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
  Engine engine{EngineConfig{.assetsDir = BRISOLIA_TEST_ASSETS, .ads = ads}};
  LevelAd* levelAd = nullptr;
  std::vector<std::pair<LogLevel, std::string>> logLines;
  int callbacks = 0;

  void SetUp() override {
    // Installed before the component exists, so its first lines are caught too. The lambda holds
    // this fixture, which is why TearDown has to remove it.
    Log::SetObserver([this](LogLevel level, std::string_view m) { logLines.emplace_back(level, std::string(m)); });
    levelAd = &engine.CreateObject("LevelAd").AddComponent<LevelAd>();
    engine.Step(1.0 / 60);  // Start
  }
  void TearDown() override { Log::SetObserver(nullptr); }

  // Means the newest ad, so after a close it names the replacement. It needs at least one ad,
  // which the Step in SetUp provides.
  FakeInterstitialAd& Current() { return *ads->interstitials.back(); }
  LevelAd::CallbackAdClosed Count() {
    return [this] { ++callbacks; };
  }
  bool Logged(const std::string& text) const {
    for (auto& [level, line] : logLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

TEST_F(LevelAdTest, StartsLoadingOneInterstitialAndRegistersItself) {
  EXPECT_EQ(LevelAd::Instance.get(), levelAd);
  ASSERT_EQ(ads->interstitials.size(), 1u);
  EXPECT_EQ(Current().adUnitId, "house-interstitial");
  EXPECT_EQ(Current().loadCalls, 1);
}

TEST_F(LevelAdTest, ShowBeforeLoadLogsNotLoadedAndRunsTheCallbackBeforeReturning) {
  logLines.clear();
  levelAd->ShowAd(Count());
  EXPECT_EQ(callbacks, 1);
  ASSERT_TRUE(Logged("not loaded"));
  // An ad that is still loading is an ordinary state and must not be logged as an error.
  for (auto& [level, line] : logLines) EXPECT_NE(level, LogLevel::Error) << line;
  EXPECT_EQ(Current().showCalls, 0);

  // The loading ad is kept; once loaded the next level end shows it.
  Current().FinishLoad(true);
  levelAd->ShowAd(Count());
  EXPECT_EQ(Current().showCalls, 1);
  // Still 1 from the first call: the ad now on screen holds its callback back until it closes.
  EXPECT_EQ(callbacks, 1);
}

TEST_F(LevelAdTest, AfterALoadFailureEveryShowRunsTheCallbackAtOnceWithoutALogLine) {
  Current().FinishLoad(false);
  // With the pointer null there is nothing to show or wait for, so each later ShowAd goes straight
  // to its callback.
  EXPECT_EQ(levelAd->interstitial, nullptr);
  EXPECT_EQ(ads->interstitials[0]->destroyCalls, 1);
  for (int i = 1; i <= 3; ++i) {
    logLines.clear();
    levelAd->ShowAd(Count());
    EXPECT_EQ(callbacks, i);
    EXPECT_TRUE(logLines.empty());
  }
  engine.Advance(5);
  EXPECT_EQ(ads->interstitials.size(), 1u);  // no new load while the component lives
  EXPECT_EQ(ads->interstitials[0]->showCalls, 0);
}

TEST_F(LevelAdTest, ALoadedAdRunsTheCallbackOnlyWhenClosedThenLoadsAFreshOne) {
  Current().FinishLoad(true);
  levelAd->ShowAd(Count());
  // Kept separately, because Current() moves on to the replacement once this ad closes.
  auto shown = ads->interstitials[0];
  EXPECT_EQ(shown->showCalls, 1);
  engine.Advance(10);
  EXPECT_EQ(callbacks, 0);

  shown->Close();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(shown->destroyCalls, 1);
  ASSERT_EQ(ads->interstitials.size(), 2u);
  EXPECT_EQ(Current().loadCalls, 1);
  EXPECT_EQ(levelAd->interstitial.get(), &Current());

  shown->OnAdClosed();  // a stray event from the used ad reaches nobody
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(ads->interstitials.size(), 2u);
}

TEST_F(LevelAdTest, TwoLevelEndsInARowNeverReachTheDestroyedAd) {
  // The service answers on the next frame and closes the ad at once, as a player in a hurry would.
  ads->QueueLoad(FakeAdService::Format::Interstitial, FakeLoad::Loaded);
  ads->QueueShow(FakeAdService::Format::Interstitial, FakeShow::CloseWithoutReward);
  // This ad was requested in SetUp, before the queues were filled, so its load is finished by
  // hand; the queued load serves the second ad.
  Current().FinishLoad(true);
  levelAd->ShowAd(Count());
  engine.Step(1.0 / 60);
  EXPECT_EQ(callbacks, 1);
  auto first = ads->interstitials[0];

  // Second end right away: the new ad is still loading.
  levelAd->ShowAd(Count());
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(first->showCalls, 1);

  // Third end after the new one loaded: it is shown, not the first.
  engine.Step(1.0 / 60);
  ASSERT_TRUE(Current().IsLoaded());
  levelAd->ShowAd(Count());
  EXPECT_EQ(first->showCalls, 1);
  EXPECT_EQ(Current().showCalls, 1);
  // The one queued show result went to the first ad, so this one is closed by hand, and its
  // closing requests the third.
  Current().Close();
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(ads->interstitials.size(), 3u);
}

TEST_F(LevelAdTest, ALoadedAdThatFailsToShowStillRunsTheCallbackOnce) {
  ads->QueueShow(FakeAdService::Format::Interstitial, FakeShow::FailToShow);
  Current().FinishLoad(true);
  levelAd->ShowAd(Count());
  // The failure is reported on the next frame, so the callback does not run inside ShowAd here.
  EXPECT_EQ(callbacks, 0);
  engine.Step(1.0 / 60);
  EXPECT_EQ(callbacks, 1);
  auto failed = ads->interstitials[0];
  EXPECT_EQ(failed->destroyCalls, 1);
  ASSERT_EQ(ads->interstitials.size(), 2u);
  EXPECT_EQ(Current().loadCalls, 1);

  failed->OnAdClosed();
  failed->OnAdFailedToShow("again");
  // A second run would let one level end continue twice.
  EXPECT_EQ(callbacks, 1);
}

TEST_F(LevelAdTest, DestroyingTheComponentDestroysItsAdAndClearsTheInstance) {
  Current().FinishLoad(true);
  engine.Destroy(levelAd->gameObject());
  engine.Step(1.0 / 60);
  EXPECT_EQ(ads->interstitials[0]->destroyCalls, 1);
  EXPECT_FALSE(LevelAd::Instance);
}

}  // namespace brisolia
