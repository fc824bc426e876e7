#pragma once
#include <memory>
#include <string>

#include "backends/local/HouseAdLoad.h"
#include "platform/AdService.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;

/// A promo strip across the bottom of the screen, on its own canvas above the game's.
class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(std::shared_ptr<HouseAdConfig> config, std::string adUnitId);
  ~HouseBanner() override;
  void Load() override;
  bool IsLoaded() const override;
  float Height() const override;
  const std::string& adUnitId() const { return adUnitId_; }

 private:
  std::string adUnitId_;
  HouseAdLoad load_;
  Ref<GameObject> strip_;
};

}  // namespace brisolia
