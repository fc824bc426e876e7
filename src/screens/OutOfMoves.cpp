#include "screens/OutOfMoves.h"

#include "levels/LevelHeader.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/AdService.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "screens/GameOver.h"
#include "screens/Modal.h"

namespace brisolia {

Ref<OutOfMoves> OutOfMoves::Singleton;

namespace {
constexpr double kShowDelay = 0.6;
}  // namespace

void OutOfMoves::Awake() {
  Singleton = this;
  if (!modal) modal = gameObject().GetComponent<Modal>();
}

void OutOfMoves::Start() { InitAd(); }

void OutOfMoves::OnDestroy() { DetachHandlers(); }

void OutOfMoves::DetachHandlers() {
  if (!rewardedAd) return;
  rewardedAd->OnAdLoaded.Remove(loadedHandler_);
  rewardedAd->OnAdFailedToLoad.Remove(failedHandler_);
  rewardedAd->OnUserEarnedReward.Remove(rewardHandler_);
  rewardedAd->OnAdClosed.Remove(closedHandler_);
  rewardedAd->OnAdFailedToShow.Remove(failedToShowHandler_);
}

void OutOfMoves::InitAd() {
  // The old ad is dropped; its late events must not reach this window.
  DetachHandlers();
  loading_ = true;
  rewardedAd = engine().ads().CreateRewarded(adUnitId);
  Ref<OutOfMoves> self(this);
  loadedHandler_ = rewardedAd->OnAdLoaded.Add([self] {
    if (auto* o = self.get()) o->HandleRewardedAdLoaded();
  });
  failedHandler_ = rewardedAd->OnAdFailedToLoad.Add([self](const std::string& error) {
    if (auto* o = self.get()) o->HandleRewardedAdFailedToLoad(error);
  });
  rewardHandler_ = rewardedAd->OnUserEarnedReward.Add([self](const AdReward& reward) {
    if (auto* o = self.get()) o->HandleUserEarnedReward(reward);
  });
  closedHandler_ = rewardedAd->OnAdClosed.Add([self] {
    if (auto* o = self.get()) o->HandleAdEndedWithoutReward();
  });
  failedToShowHandler_ = rewardedAd->OnAdFailedToShow.Add([self](const std::string&) {
    if (auto* o = self.get()) o->HandleAdEndedWithoutReward();
  });
  rewardedAd->Load();
}

Sequence OutOfMoves::Show() {
  co_await InScope(State::Attempt());
  ++showCalls;
  if (auto* b = button.get()) b->interactable = true;
  closing = false;
  co_await Wait(kShowDelay);
  if (auto* m = modal.get()) m->Show();
}

void OutOfMoves::Submit() {
  if (closing) return;
  closing = true;
  engine().analytics().LogEvent("extra_moves");
  if (auto* b = button.get()) b->interactable = false;
  if (auto* m = modal.get()) m->Hide();
  rewarded_ = false;
  watching_ = true;
  if (!rewardedAd || !rewardedAd->IsLoaded()) {
    // Nothing to watch: offer again instead of leaving the level at 0 moves with no window.
    HandleAdEndedWithoutReward();
    return;
  }
  rewardedAd->Show();
}

void OutOfMoves::Close() {
  if (closing) return;
  closing = true;
  engine().analytics().LogEvent("cancel_extra_moves", {{"level", int64_t{LevelStore::Singleton().level()}}});
  if (auto* m = modal.get()) m->Hide();
  if (auto* end = GameOver::Singleton.get()) end->Fail();
  InitAd();
}

void OutOfMoves::HandleRewardedAdLoaded() { loading_ = false; }

void OutOfMoves::HandleRewardedAdFailedToLoad(const std::string& error) {
  loading_ = false;
  Log::Info("rewarded ad failed to load: ", error);
}

void OutOfMoves::HandleUserEarnedReward(const AdReward& /*reward*/) {
  rewarded_ = true;
  watching_ = false;
  if (auto* state = State::Singleton.get()) {
    state->AddMoves(kExtraMoves);
    state->baseChance -= kChanceDrop;
  }
  if (auto* header = LevelHeader::Singleton.get()) header->Refresh();
  InitAd();
}

void OutOfMoves::HandleAdEndedWithoutReward() {
  if (!watching_ || rewarded_) return;
  watching_ = false;
  // An ad is shown once, and a failed load starts no new one by itself: unless one is still on
  // its way, the reopened offer gets a fresh ad, so that accepting it again can show something.
  if (!loading_) InitAd();
  Reopen();
}

Sequence OutOfMoves::Reopen() {
  co_await InScope(State::Attempt());
  // As Show, but presses stay ignored until the offer is back on screen.
  co_await Wait(kShowDelay);
  if (auto* b = button.get()) b->interactable = true;
  closing = false;
  if (auto* m = modal.get()) m->Show();
}

}  // namespace brisolia
