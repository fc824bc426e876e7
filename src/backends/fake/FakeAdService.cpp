/*
 * Plays scripted ad outcomes back to the code under test. The service keeps each ad it makes in a
 * list; an ad's Load and Show write to the service's call log, take the next outcome of their
 * format from its queue and, unless that outcome is to wait, post a task to the current engine
 * that finishes the load or show. Ads hold a plain pointer to the service, so it must outlive
 * their calls.
 */
#include "backends/fake/FakeAdService.h"

#include "platform/Engine.h"

namespace brisolia {

namespace {

// Holds the ad weakly, so a waiting task neither keeps it alive nor calls it once it is gone.
// Callers pass shared_from_this(), which needs an ad already owned by a shared_ptr.
template <class Ad, class Fn>
void NextFrame(const std::shared_ptr<Ad>& ad, Fn fn) {
  std::weak_ptr<Ad> weak = ad;
  Engine::Current().Post([weak, fn] {
    if (auto a = weak.lock()) fn(*a);
  });
}

}  // namespace

// ---------------------------------------------------------------- service

FakeLoad FakeAdService::NextLoad(Format format) {
  auto& q = loads_[Index(format)];
  // With one Loaded queued and a default of Fails, the first load succeeds and later ones fail.
  if (q.empty()) return defaultLoad_[Index(format)];
  FakeLoad next = q.front();
  q.pop_front();
  return next;
}

FakeShow FakeAdService::NextShow(Format format) {
  auto& q = shows_[Index(format)];
  if (q.empty()) return FakeShow::Hold;
  FakeShow next = q.front();
  q.pop_front();
  return next;
}

void FakeAdService::Initialize(std::function<void()> done) {
  ++initializeCalls;
  Record("Initialize");
  if (done) Engine::Current().Post(std::move(done));
}

std::shared_ptr<RewardedAd> FakeAdService::CreateRewarded(const std::string& adUnitId) {
  Record("CreateRewarded " + adUnitId);
  // The list shares ownership, so a test can still inspect an ad the game has dropped.
  rewarded.push_back(std::make_shared<FakeRewardedAd>(*this, adUnitId));
  return rewarded.back();
}

std::shared_ptr<InterstitialAd> FakeAdService::CreateInterstitial(const std::string& adUnitId) {
  Record("CreateInterstitial " + adUnitId);
  interstitials.push_back(std::make_shared<FakeInterstitialAd>(*this, adUnitId));
  return interstitials.back();
}

std::shared_ptr<BannerView> FakeAdService::CreateBanner(const std::string& adUnitId) {
  Record("CreateBanner " + adUnitId);
  banners.push_back(std::make_shared<FakeBannerView>(*this, adUnitId));
  return banners.back();
}

// ---------------------------------------------------------------- rewarded

FakeRewardedAd::FakeRewardedAd(FakeAdService& service, std::string id) : service_(&service) {
  adUnitId = std::move(id);
}

void FakeRewardedAd::Load() {
  ++loadCalls;
  service_->Record("Load");
  // Drawn at the call, not when the outcome is raised: ads of one format share the queue in the
  // order of their Load calls.
  FakeLoad outcome = service_->NextLoad(FakeAdService::Format::Rewarded);
  if (outcome == FakeLoad::Pending) return;
  NextFrame(shared_from_this(), [outcome](FakeRewardedAd& ad) { ad.FinishLoad(outcome == FakeLoad::Loaded); });
}

void FakeRewardedAd::FinishLoad(bool ok) {
  // Set before the event, so a handler that calls Show at once finds the ad loaded. A failed load
  // also clears an earlier success.
  loaded = ok;
  if (ok) OnAdLoaded();
  else OnAdFailedToLoad("scripted failure");
}

void FakeRewardedAd::Show() {
  ++showCalls;
  service_->Record("Show");
  // Checked before NextShow, so a refused show uses up no scripted outcome.
  if (!IsLoaded() || showing) {
    NextFrame(shared_from_this(), [](FakeRewardedAd& ad) { ad.OnAdFailedToShow("not loaded"); });
    return;
  }
  FakeShow outcome = service_->NextShow(FakeAdService::Format::Rewarded);
  if (outcome == FakeShow::FailToShow) {
    NextFrame(shared_from_this(), [](FakeRewardedAd& ad) { ad.OnAdFailedToShow("scripted failure"); });
    return;
  }
  loaded = false;  // an ad is used once
  showing = true;
  if (outcome == FakeShow::Hold) return;
  NextFrame(shared_from_this(), [outcome](FakeRewardedAd& ad) {
    if (outcome == FakeShow::RewardAndClose) ad.EarnReward();
    ad.Close();
  });
}

void FakeRewardedAd::EarnReward(AdReward reward) { OnUserEarnedReward(reward); }

void FakeRewardedAd::Close() {
  showing = false;
  OnAdClosed();
}

// ---------------------------------------------------------------- interstitial

FakeInterstitialAd::FakeInterstitialAd(FakeAdService& service, std::string id) : service_(&service) {
  adUnitId = std::move(id);
}

void FakeInterstitialAd::Load() {
  ++loadCalls;
  service_->Record("Load");
  FakeLoad outcome = service_->NextLoad(FakeAdService::Format::Interstitial);
  if (outcome == FakeLoad::Pending) return;
  NextFrame(shared_from_this(), [outcome](FakeInterstitialAd& ad) { ad.FinishLoad(outcome == FakeLoad::Loaded); });
}

void FakeInterstitialAd::FinishLoad(bool ok) {
  // Destroy may come between Load and its task, and the service's list keeps the ad alive, so the
  // weak pointer alone would not stop the event.
  if (destroyed) return;
  loaded = ok;
  if (ok) OnAdLoaded();
  else OnAdFailedToLoad("scripted failure");
}

void FakeInterstitialAd::Show() {
  ++showCalls;
  service_->Record("Show");
  if (!IsLoaded() || showing) {
    NextFrame(shared_from_this(), [](FakeInterstitialAd& ad) {
      if (!ad.destroyed) ad.OnAdFailedToShow("not loaded");
    });
    return;
  }
  FakeShow outcome = service_->NextShow(FakeAdService::Format::Interstitial);
  if (outcome == FakeShow::FailToShow) {
    NextFrame(shared_from_this(), [](FakeInterstitialAd& ad) { ad.FailToShow("scripted failure"); });
    return;
  }
  loaded = false;
  showing = true;
  if (outcome == FakeShow::Hold) return;
  // RewardAndClose and CloseWithoutReward end alike here: an interstitial has no reward to raise.
  NextFrame(shared_from_this(), [](FakeInterstitialAd& ad) { ad.Close(); });
}

void FakeInterstitialAd::Destroy() {
  ++destroyCalls;
  service_->Record("Destroy");
  // Nothing resets this flag, so a later Load still takes an outcome from the queue but its result
  // is ignored.
  destroyed = true;
  loaded = false;
  showing = false;
}

void FakeInterstitialAd::Close() {
  if (destroyed) return;
  showing = false;
  OnAdClosed();
}

void FakeInterstitialAd::FailToShow(const std::string& error) {
  if (destroyed) return;
  OnAdFailedToShow(error);
}

// ---------------------------------------------------------------- banner

FakeBannerView::FakeBannerView(FakeAdService& service, std::string id) : service_(&service) {
  adUnitId = std::move(id);
}

void FakeBannerView::Load() {
  ++loadCalls;
  service_->Record("Load");
  FakeLoad outcome = service_->NextLoad(FakeAdService::Format::Banner);
  if (outcome == FakeLoad::Pending) return;
  // For a banner this only sets the loaded flag, which switches Height from 0 to the set height;
  // no event follows.
  NextFrame(shared_from_this(), [outcome](FakeBannerView& ad) { ad.FinishLoad(outcome == FakeLoad::Loaded); });
}

}  // namespace brisolia
