/*
 * Shows a card that counts down and grants a reward if it stays open long enough. Show schedules
 * the countdown ticks and the reward up front, owned by the card's root object, while Close ends
 * the showing. Tick and Reward check the shared status and rewarded_ flag, so a late call does
 * nothing.
 */
#include "backends/local/HouseRewardedAd.h"

#include <algorithm>
#include <cmath>

#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/ui/Label.h"

namespace brisolia {

HouseRewardedAd::HouseRewardedAd(std::shared_ptr<HouseAdConfig> config, std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), load_(std::move(config)) {}

HouseRewardedAd::~HouseRewardedAd() { DropHouseAdCard(card_); }

void HouseRewardedAd::Load() {
  load_.Start("rewarded " + adUnitId_, weak_from_this(), [this](bool filled) {
    if (filled) OnAdLoaded();
    else OnAdFailedToLoad("no fill");
  });
}

void HouseRewardedAd::Show() {
  if (!load_.ReadyToShow("rewarded " + adUnitId_, weak_from_this(), [this] { OnAdFailedToShow("not loaded"); })) return;
  load_.status = HouseAdLoad::Status::Showing;
  rewarded_ = false;
  card_ = BuildHouseAdCard(Engine::Current(), load_.config().options().art, true,
                           [self = shared_from_this()] { self->Close(); });

  const double total = std::max(0.0, load_.config().options().rewardedSeconds);
  // Rounds up so that 2.5 s starts at "Reward in 3"; the small slack stops a rounding error just
  // above 3 from showing 4.
  const int whole = static_cast<int>(std::ceil(total - 1e-9));
  Tick(whole);
  // The timers hold the ad weakly, so they don't keep it alive themselves.
  std::weak_ptr<HouseRewardedAd> weak = weak_from_this();
  // Owned by the card: once it is closed, no tick and no reward follows.
  Ref<Object> owner(card_.root.get());
  // With 2.5 s, ticks at 1 s and 2 s show 2 and 1, and the reward comes at 2.5 s.
  for (int k = 1; k < whole; ++k)
    Invoke(
        k,
        [weak, left = whole - k] {
          if (auto self = weak.lock()) self->Tick(left);
        },
        owner);
  Invoke(
      total,
      [weak] {
        if (auto self = weak.lock()) self->Reward();
      },
      owner);
}

void HouseRewardedAd::Tick(int secondsLeft) {
  if (load_.status != HouseAdLoad::Status::Showing || rewarded_) return;
  if (auto* label = card_.countdown.get()) label->text = "Reward in " + std::to_string(std::max(1, secondsLeft));
}

void HouseRewardedAd::Reward() {
  if (load_.status != HouseAdLoad::Status::Showing || rewarded_) return;
  // Set before the event, so a handler that asks rewarded() gets true.
  rewarded_ = true;
  if (auto* label = card_.countdown.get()) label->text = "Reward earned!";
  OnUserEarnedReward(AdReward{"coins", 1});
}

void HouseRewardedAd::Close() {
  if (load_.status != HouseAdLoad::Status::Showing) return;
  load_.status = HouseAdLoad::Status::Used;
  DropHouseAdCard(card_);
  OnAdClosed();
}

}  // namespace brisolia
