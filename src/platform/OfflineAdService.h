#pragma once
#include "platform/AdService.h"

namespace brisolia {

class Engine;

/// An ad service with no fill: every load fails on the next frame. The default when none is configured.
class OfflineAdService : public AdService {
 public:
  void Initialize(std::function<void()> done) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId) override;
};

}  // namespace brisolia
