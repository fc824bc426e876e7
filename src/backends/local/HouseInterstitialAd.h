#pragma once
#include <memory>
#include <string>

#include "backends/local/HouseAdCard.h"
#include "backends/local/HouseAdLoad.h"
#include "platform/AdService.h"

namespace brisolia {

/// A full-screen house promo card that the player closes.
class HouseInterstitialAd : public InterstitialAd, public std::enable_shared_from_this<HouseInterstitialAd> {
 public:
  HouseInterstitialAd(std::shared_ptr<HouseAdConfig> config, std::string adUnitId);
  ~HouseInterstitialAd() override;
  void Load() override;
  bool IsLoaded() const override { return load_.status == HouseAdLoad::Status::Loaded; }
  void Show() override;
  /// Ends the ad for good: a running load is dropped and a shown card goes away without events.
  void Destroy() override;
  /// Presses the card's close button, as the player would.
  void Close();
  bool showing() const { return load_.status == HouseAdLoad::Status::Showing; }
  const std::string& adUnitId() const { return adUnitId_; }

 private:
  std::string adUnitId_;
  HouseAdLoad load_;
  HouseAdCard card_;
};

}  // namespace brisolia
