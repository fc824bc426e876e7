#pragma once
#include <memory>
#include <string>

#include "backends/local/HouseAdCard.h"
#include "backends/local/HouseAdLoad.h"
#include "platform/AdService.h"

namespace brisolia {

/// A house promo card that counts down and then rewards; closing it early gives nothing.
class HouseRewardedAd : public RewardedAd, public std::enable_shared_from_this<HouseRewardedAd> {
 public:
  HouseRewardedAd(std::shared_ptr<HouseAdConfig> config, std::string adUnitId);
  ~HouseRewardedAd() override;
  void Load() override;
  bool IsLoaded() const override { return load_.status == HouseAdLoad::Status::Loaded; }
  void Show() override;
  /// Presses the card's close button, as the player would.
  void Close();
  bool showing() const { return load_.status == HouseAdLoad::Status::Showing; }
  bool rewarded() const { return rewarded_; }
  const std::string& adUnitId() const { return adUnitId_; }

 private:
  void Tick(int secondsLeft);
  void Reward();

  std::string adUnitId_;
  HouseAdLoad load_;
  HouseAdCard card_;
  bool rewarded_ = false;
};

}  // namespace brisolia
