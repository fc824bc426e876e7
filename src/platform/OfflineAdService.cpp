/*
 * Stands in for an ad network by failing full-screen ads through the engine's queue, so a caller
 * hears of the failure after its Load or Show has returned. Banners stay silent: they load nothing
 * and take no height.
 */
#include "platform/OfflineAdService.h"

#include "platform/Engine.h"

namespace brisolia {

namespace {

template <class Ad>
void FailLater(const std::shared_ptr<Ad>& ad) {
  // Held weakly so that the posted call does not prolong the ad's life: if its owner lets go
  // first, no callback comes. While the callback runs, the locked pointer keeps the ad alive.
  std::weak_ptr<Ad> weak = ad;
  Engine::Current().Post([weak] {
    if (auto a = weak.lock()) a->OnAdFailedToLoad("no fill");
  });
}

class OfflineRewarded : public RewardedAd, public std::enable_shared_from_this<OfflineRewarded> {
 public:
  // shared_from_this needs a shared_ptr to own the ad already, which CreateRewarded sees to with
  // make_shared.
  void Load() override { FailLater(shared_from_this()); }
  bool IsLoaded() const override { return false; }
  void Show() override {
    std::weak_ptr<OfflineRewarded> weak = shared_from_this();
    Engine::Current().Post([weak] {
      if (auto a = weak.lock()) a->OnAdFailedToShow("not loaded");
    });
  }
};

class OfflineInterstitial : public InterstitialAd, public std::enable_shared_from_this<OfflineInterstitial> {
 public:
  void Load() override { FailLater(shared_from_this()); }
  bool IsLoaded() const override { return false; }
  void Show() override {
    std::weak_ptr<OfflineInterstitial> weak = shared_from_this();
    Engine::Current().Post([weak] {
      if (auto a = weak.lock()) a->OnAdFailedToShow("not loaded");
    });
  }
  void Destroy() override {}
};

class OfflineBanner : public BannerView {
 public:
  void Load() override {}
  bool IsLoaded() const override { return false; }
  float Height() const override { return 0; }
};

}  // namespace

void OfflineAdService::Initialize(std::function<void()> done) {
  // Posted rather than called here, so done never runs inside Initialize; an empty one is skipped.
  if (done) Engine::Current().Post(std::move(done));
}
std::shared_ptr<RewardedAd> OfflineAdService::CreateRewarded(const std::string&) {
  return std::make_shared<OfflineRewarded>();
}
std::shared_ptr<InterstitialAd> OfflineAdService::CreateInterstitial(const std::string&) {
  return std::make_shared<OfflineInterstitial>();
}
std::shared_ptr<BannerView> OfflineAdService::CreateBanner(const std::string&) {
  return std::make_shared<OfflineBanner>();
}

}  // namespace brisolia
