/*
 * Creates rewarded, interstitial and banner ads that share one configuration object. Shared
 * ownership keeps the options and the random generator alive for ads that outlast the service.
 * Initialize has nothing to prepare and only posts its callback, for which an engine must already
 * be running.
 */
#include "backends/local/HouseAdService.h"

#include <algorithm>

#include "backends/local/HouseBanner.h"
#include "backends/local/HouseInterstitialAd.h"
#include "backends/local/HouseRewardedAd.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace brisolia {

HouseAdConfig::HouseAdConfig(HouseAdOptions options) : options_(options), fill_(options.seed) {
  // The draw lies from 0 up to but not including 1, so after clamping a rate of 0 fills no load
  // and a rate of 1 fills each one.
  options_.fillRate = std::clamp(options_.fillRate, 0.0, 1.0);
}

bool HouseAdConfig::DrawFill() {
  // Always drawn, so that one seed gives one sequence of outcomes whatever the rate.
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(fill_);
  // With a rate of 0.25, a draw of 0.2 fills and one of 0.3 does not.
  return u < options_.fillRate;
}

HouseAdService::HouseAdService(HouseAdOptions options) : config_(std::make_shared<HouseAdConfig>(options)) {}

void HouseAdService::Initialize(std::function<void()> done) {
  if (!done) return;
  if (!Engine::HasCurrent()) {
    Log::Warn("house ads: initialised without a running engine");
    return;
  }
  Engine::Current().Post(std::move(done));
}

std::shared_ptr<RewardedAd> HouseAdService::CreateRewarded(const std::string& adUnitId) {
  return std::make_shared<HouseRewardedAd>(config_, adUnitId);
}

std::shared_ptr<InterstitialAd> HouseAdService::CreateInterstitial(const std::string& adUnitId) {
  return std::make_shared<HouseInterstitialAd>(config_, adUnitId);
}

std::shared_ptr<BannerView> HouseAdService::CreateBanner(const std::string& adUnitId) {
  return std::make_shared<HouseBanner>(config_, adUnitId);
}

}  // namespace brisolia
