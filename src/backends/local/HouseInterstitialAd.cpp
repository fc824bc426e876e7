/*
 * Takes a full-screen ad from load through show to close, with the status in load_ deciding which
 * step may act. Show goes on only when ReadyToShow agrees, and the card's close callback leads to
 * Close, which ends the showing and raises the closed event.
 */
#include "backends/local/HouseInterstitialAd.h"

#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace brisolia {

HouseInterstitialAd::HouseInterstitialAd(std::shared_ptr<HouseAdConfig> config, std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), load_(std::move(config)) {}

HouseInterstitialAd::~HouseInterstitialAd() { DropHouseAdCard(card_); }

void HouseInterstitialAd::Load() {
  load_.Start("interstitial " + adUnitId_, weak_from_this(), [this](bool filled) {
    if (filled) OnAdLoaded();
    else OnAdFailedToLoad("no fill");
  });
}

void HouseInterstitialAd::Show() {
  if (!load_.ReadyToShow("interstitial " + adUnitId_, weak_from_this(), [this] { OnAdFailedToShow("not loaded"); }))
    return;
  load_.status = HouseAdLoad::Status::Showing;
  // The card keeps its ad alive until it is closed, even if the caller lets go of it.
  card_ = BuildHouseAdCard(Engine::Current(), load_.config().options().art, false,
                           [self = shared_from_this()] { self->Close(); });
}

void HouseInterstitialAd::Close() {
  // A second close finds the status Used and returns, so one showing raises OnAdClosed once.
  // Status and card are settled before the event, so a handler already sees showing() as false.
  if (load_.status != HouseAdLoad::Status::Showing) return;
  load_.status = HouseAdLoad::Status::Used;
  DropHouseAdCard(card_);
  OnAdClosed();
}

void HouseInterstitialAd::Destroy() {
  load_.Cancel();
  load_.status = HouseAdLoad::Status::Destroyed;
  DropHouseAdCard(card_);
}

}  // namespace brisolia
