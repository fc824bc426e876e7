#pragma once
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"

namespace brisolia {

class Button;
class Modal;
class RewardedAd;
struct AdReward;

/// The extra-moves offer: 20 moves for a rewarded advertisement, or the level is lost.
class OutOfMoves : public Component {
 public:
  static Ref<OutOfMoves> Singleton;
  static constexpr int kExtraMoves = 20;
  static constexpr int kChanceDrop = 2;

  std::string adUnitId = "house-rewarded";
  std::shared_ptr<RewardedAd> rewardedAd;
  Ref<Button> button;
  Ref<Modal> modal;
  bool closing = false;

  Sequence Show();
  void Submit();
  void Close();
  void InitAd();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& error);
  void HandleUserEarnedReward(const AdReward& reward);

  int showCalls = 0;  ///< how often the offer was asked to open

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void DetachHandlers();
  void HandleAdEndedWithoutReward();
  Sequence Reopen();
  int loadedHandler_ = 0, failedHandler_ = 0, rewardHandler_ = 0, closedHandler_ = 0, failedToShowHandler_ = 0;
  bool loading_ = false;   ///< the current ad has neither loaded nor failed yet
  bool rewarded_ = false;  ///< the ad being shown has paid out
  bool watching_ = false;  ///< an ad was asked to show and has not ended yet
};

}  // namespace brisolia
