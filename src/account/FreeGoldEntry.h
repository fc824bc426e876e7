#pragma once
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Button;
class Label;
class RewardedAd;
struct AdReward;

/// The gold shop's free-gold entry: 40 gold for watching a rewarded advertisement.
class FreeGoldEntry : public Component {
 public:
  static constexpr int kReward = 40;
  static constexpr const char* kWaitingText = "Loading, please wait..";

  std::string adUnitId = "house-rewarded";
  std::shared_ptr<RewardedAd> rewardedAd;
  Ref<Button> button;
  Ref<Label> buttonText;
  std::string initText;
  bool autoplay = false;

  void HandleClick();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& error);
  void HandleUserEarnedReward(const AdReward& reward);
  /// The advertisement closed; without a reward the entry becomes usable again.
  void HandleAdClosed();
  void HandleAdFailedToShow(const std::string& error);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void InitAd();
  void Load();
  void Detach();
  void ShowAd();
  void Recover();
  std::shared_ptr<RewardedAd> retired_;
  bool loadFailed_ = false;
  int loadedId_ = 0, failedId_ = 0, rewardId_ = 0, closedId_ = 0, showFailedId_ = 0;
};

}  // namespace brisolia
