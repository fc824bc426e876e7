#include "account/FreeGoldEntry.h"

#include "account/AccountStore.h"
#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/MenuHeader.h"

namespace brisolia {

namespace {

void SetInteractable(const Ref<Button>& button, bool value) {
  if (auto* b = button.get()) b->interactable = value;
}

}  // namespace

void FreeGoldEntry::Start() {
  if (auto* label = buttonText.get()) initText = label->text;
  InitAd();
}

void FreeGoldEntry::OnDestroy() { Detach(); }

void FreeGoldEntry::InitAd() {
  SetInteractable(button, true);
  Load();
}

void FreeGoldEntry::Load() {
  Detach();
  loadFailed_ = false;
  // A reward handler replaces the advertisement that is raising the event: keep it alive.
  retired_ = std::move(rewardedAd);
  rewardedAd = engine().ads().CreateRewarded(adUnitId);
  if (!rewardedAd) {
    loadFailed_ = true;
    return;
  }
  // The service may outlive this entry; its handlers reach the entry only while it exists.
  Ref<FreeGoldEntry> self(this);
  loadedId_ = rewardedAd->OnAdLoaded.Add([self] {
    if (auto* e = self.get()) e->HandleRewardedAdLoaded();
  });
  failedId_ = rewardedAd->OnAdFailedToLoad.Add([self](const std::string& error) {
    if (auto* e = self.get()) e->HandleRewardedAdFailedToLoad(error);
  });
  rewardId_ = rewardedAd->OnUserEarnedReward.Add([self](const AdReward& reward) {
    if (auto* e = self.get()) e->HandleUserEarnedReward(reward);
  });
  closedId_ = rewardedAd->OnAdClosed.Add([self] {
    if (auto* e = self.get()) e->HandleAdClosed();
  });
  showFailedId_ = rewardedAd->OnAdFailedToShow.Add([self](const std::string& error) {
    if (auto* e = self.get()) e->HandleAdFailedToShow(error);
  });
  rewardedAd->Load();
}

void FreeGoldEntry::Detach() {
  if (!rewardedAd) return;
  rewardedAd->OnAdLoaded.Remove(loadedId_);
  rewardedAd->OnAdFailedToLoad.Remove(failedId_);
  rewardedAd->OnUserEarnedReward.Remove(rewardId_);
  rewardedAd->OnAdClosed.Remove(closedId_);
  rewardedAd->OnAdFailedToShow.Remove(showFailedId_);
}

void FreeGoldEntry::ShowAd() {
  if (rewardedAd) rewardedAd->Show();
}

void FreeGoldEntry::HandleClick() {
  SetInteractable(button, false);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    ShowAd();
    return;
  }
  if (auto* label = buttonText.get()) label->text = kWaitingText;
  autoplay = true;
  // After a failed load a tap asks again instead of waiting for a load that never comes.
  if (loadFailed_) Load();
}

void FreeGoldEntry::HandleRewardedAdLoaded() {
  if (!autoplay) return;
  autoplay = false;
  ShowAd();
  SetInteractable(button, true);
}

void FreeGoldEntry::HandleRewardedAdFailedToLoad(const std::string& error) {
  Log::Warn("free gold: rewarded ad failed to load: ", error);
  loadFailed_ = true;
  SetInteractable(button, true);
}

void FreeGoldEntry::HandleUserEarnedReward(const AdReward& /*reward*/) {
  // The amount is fixed, whatever the service reports.
  if (auto* header = MenuHeader::Singleton.get()) header->AddGold(kReward);
  else AccountStore::Singleton().AddGold(kReward);
  SetInteractable(button, true);
  if (auto* label = buttonText.get()) label->text = initText;
  InitAd();
}

void FreeGoldEntry::HandleAdClosed() {
  // Some services report the reward just after the close: wait a frame, and recover only
  // when no reward has replaced the advertisement meanwhile.
  std::weak_ptr<RewardedAd> closed = rewardedAd;
  Ref<FreeGoldEntry> self(this);
  Invoke(
      0,
      [self, closed] {
        auto* e = self.get();
        if (!e) return;
        auto ad = closed.lock();
        if (ad && ad == e->rewardedAd) e->Recover();
      },
      Ref<Object>(this));
}

void FreeGoldEntry::HandleAdFailedToShow(const std::string& error) {
  Log::Warn("free gold: rewarded ad failed to show: ", error);
  Recover();
}

void FreeGoldEntry::Recover() {
  autoplay = false;
  if (auto* label = buttonText.get()) label->text = initText;
  InitAd();
}

}  // namespace brisolia
