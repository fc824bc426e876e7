/*
 * Runs a Banner component on a bare engine and reads the fake ad service's call list to check the
 * order: initialise first, then create one view for the unit and load it once, with no further
 * request in the following minute.
 */
#include "services/Banner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/fake/FakeAdService.h"
#include "platform/Engine.h"

namespace brisolia {
namespace {

TEST(BannerTest, InitialisesTheServiceThenLoadsOneBannerForItsUnitAndKeepsIt) {
  auto ads = std::make_shared<FakeAdService>();
  ads->QueueLoad(FakeAdService::Format::Banner, FakeLoad::Loaded);
  Engine engine(EngineConfig{.assetsDir = BRISOLIA_TEST_ASSETS, .ads = ads});
  auto& banner = engine.CreateObject("Banner").AddComponent<Banner>();
  // Set before the first Step, because Start runs there and the unit id is needed one frame later.
  banner.adUnitId = "banner-unit";

  engine.Step(1.0 / 60);  // Start: initialise, nothing requested before it completes
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"Initialize"}));
  engine.Step(1.0 / 60);
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"Initialize", "CreateBanner banner-unit", "Load"}));
  engine.Advance(60);
  ASSERT_EQ(ads->banners.size(), 1u);
  EXPECT_EQ(banner.bannerView.get(), ads->banners[0].get());
  EXPECT_TRUE(banner.bannerView->IsLoaded());
  EXPECT_EQ(ads->calls.size(), 3u);  // never reloaded
  EXPECT_EQ(ads->initializeCalls, 1);
}

}  // namespace
}  // namespace brisolia
