#include "backends/local/HouseInterstitialAd.h"

#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace brisolia {

HouseInterstitialAd::HouseInterstitialAd(std::shared_ptr<HouseAdConfig> config, std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), load_(std::move(config)) {}

HouseInterstitialAd::~HouseInterstitialAd() {
  if (auto* root = card_.root.get()) root->engine().Destroy(*root);
}

void HouseInterstitialAd::Load() {
  load_.Start("interstitial " + adUnitId_, weak_from_this(), [this](bool filled) {
    if (filled) OnAdLoaded();
    else OnAdFailedToLoad("no fill");
  });
}

void HouseInterstitialAd::Show() {
  if (load_.status != HouseAdLoad::Status::Loaded || !Engine::HasCurrent()) {
    Log::Info("house ads: interstitial ", adUnitId_, " shown while not loaded");
    if (!Engine::HasCurrent()) return;
    std::weak_ptr<HouseInterstitialAd> weak = weak_from_this();
    Engine::Current().Post([weak] {
      if (auto self = weak.lock()) self->OnAdFailedToShow("not loaded");
    });
    return;
  }
  load_.status = HouseAdLoad::Status::Showing;
  // The card keeps its ad alive until it is closed, even if the caller lets go of it.
  card_ = BuildHouseAdCard(Engine::Current(), load_.config().options().art, false, [self = shared_from_this()] { self->Close(); });
}

void HouseInterstitialAd::Close() {
  if (load_.status != HouseAdLoad::Status::Showing) return;
  load_.status = HouseAdLoad::Status::Used;
  if (auto* root = card_.root.get()) root->engine().Destroy(*root);
  card_ = {};
  OnAdClosed();
}

void HouseInterstitialAd::Destroy() {
  load_.Cancel();
  load_.status = HouseAdLoad::Status::Destroyed;
  if (auto* root = card_.root.get()) root->engine().Destroy(*root);
  card_ = {};
}

}  // namespace brisolia
