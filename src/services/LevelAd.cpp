/*
 * Loads an interstitial ahead of time and puts it between a caller and its next step. ShowAd
 * stores the callback, and the ad's closing or its failure to show both end in HandleOnAdClosed,
 * which runs it, drops the used ad and requests a fresh one through Refresh. With no ad ready, the
 * callback runs at once.
 */
#include "services/LevelAd.h"

#include <utility>

#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace brisolia {

Ref<LevelAd> LevelAd::Instance;

namespace {

// Takes the ids in the order closed, failed, failedToShow; all are plain ints, so a swap would
// compile unnoticed.
void Detach(InterstitialAd& ad, int closed, int failed, int failedToShow) {
  ad.OnAdClosed.Remove(closed);
  ad.OnAdFailedToLoad.Remove(failed);
  ad.OnAdFailedToShow.Remove(failedToShow);
}

}  // namespace

void LevelAd::Start() {
  Instance = Ref<LevelAd>(this);
  Refresh();
}

void LevelAd::OnDestroy() {
  if (interstitial) {
    Detach(*interstitial, closedHandler_, failedHandler_, failedToShowHandler_);
    interstitial->Destroy();
    interstitial.reset();
  }
  // A newer instance may have taken the place, and must keep it.
  if (Instance.Is(this)) Instance = nullptr;
}

void LevelAd::Refresh() {
  auto ad = engine().ads().CreateInterstitial(adUnitId);
  interstitial = ad;
  if (!ad) {
    Log::Warn("LevelAd: the ad service made no interstitial");
    return;
  }
  Ref<LevelAd> self(this);
  failedHandler_ = ad->OnAdFailedToLoad.Add([self](const std::string& error) {
    if (self) self->HandleOnAdFailedToLoad(error);
  });
  closedHandler_ = ad->OnAdClosed.Add([self] {
    if (self) self->HandleOnAdClosed();
  });
  // The service may fail to show a loaded ad; the caller still needs its callback once.
  failedToShowHandler_ = ad->OnAdFailedToShow.Add([self](const std::string& error) {
    if (!self) return;
    Log::Info("LevelAd: interstitial failed to show: ", error);
    self->HandleOnAdClosed();
  });
  ad->Load();
}

void LevelAd::ShowAd(CallbackAdClosed next) {
  if (!interstitial) {
    if (next) next();
    return;
  }
  if (!interstitial->IsLoaded()) {
    Log::Info("LevelAd: not loaded");
    if (next) next();
    return;
  }
  // Stored before Show, so it is in place whenever the close event comes.
  callback = std::move(next);
  interstitial->Show();
}

void LevelAd::HandleOnAdClosed() {
  // Taken out first, so that it runs once even if another event follows.
  if (auto next = std::exchange(callback, nullptr)) next();
  // The callback may have ended this component; then no new ad is requested.
  if (!exists()) return;
  if (interstitial) {
    Detach(*interstitial, closedHandler_, failedHandler_, failedToShowHandler_);
    interstitial->Destroy();
    interstitial.reset();
  }
  Refresh();
}

void LevelAd::HandleOnAdFailedToLoad(const std::string& error) {
  Log::Debug("LevelAd: interstitial failed to load: ", error);
  if (!interstitial) return;
  Detach(*interstitial, closedHandler_, failedHandler_, failedToShowHandler_);
  interstitial->Destroy();
  // Left empty, so ShowAd goes straight to its callback.
  interstitial.reset();
}

}  // namespace brisolia
