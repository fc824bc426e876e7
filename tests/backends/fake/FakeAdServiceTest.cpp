#include "backends/fake/FakeAdService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"

using namespace brisolia;

namespace {

struct Fixture {
  std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
  Engine engine{EngineConfig{.ads = ads}};
};

}  // namespace

// Outcomes come on the next frame, as the real services raise them, never inside Load or Show:
// a game test on the fake sees the same order of events as the game on the house ads.
TEST(FakeAdServiceTest, ScriptedOutcomesArriveOnTheNextFrame) {
  Fixture f;
  f.ads->QueueLoad(FakeAdService::Format::Rewarded, FakeLoad::Loaded);
  f.ads->QueueShow(FakeAdService::Format::Rewarded, FakeShow::RewardAndClose);
  auto ad = f.ads->CreateRewarded("unit");
  std::vector<std::string> seen;
  ad->OnAdLoaded.Add([&seen] { seen.push_back("loaded"); });
  ad->OnUserEarnedReward.Add([&seen](const AdReward& r) { seen.push_back("reward " + r.type); });
  ad->OnAdClosed.Add([&seen] { seen.push_back("closed"); });

  ad->Load();
  EXPECT_TRUE(seen.empty());
  f.engine.Step(1.0 / 60);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "an ad is used once";
  EXPECT_EQ(seen.size(), 1u);
  f.engine.Step(1.0 / 60);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "reward coins", "closed"}));
  EXPECT_EQ(f.ads->calls, (std::vector<std::string>{"CreateRewarded unit", "Load", "Show"}));
}

TEST(FakeAdServiceTest, UnloadedShowFailsAndADestroyedInterstitialStaysSilent) {
  Fixture f;
  auto ad = f.ads->CreateInterstitial("unit");
  int failed = 0, loaded = 0;
  ad->OnAdFailedToShow.Add([&failed](const std::string&) { ++failed; });
  ad->OnAdLoaded.Add([&loaded] { ++loaded; });

  ad->Show();  // not loaded
  f.engine.Step(1.0 / 60);
  EXPECT_EQ(failed, 1);

  f.ads->QueueLoad(FakeAdService::Format::Interstitial, FakeLoad::Loaded);
  ad->Load();
  ad->Destroy();  // before the load lands
  f.engine.Step(1.0 / 60);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(ad->IsLoaded());
}
