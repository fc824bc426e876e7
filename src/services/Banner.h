#pragma once
#include <memory>
#include <string>

#include "platform/Component.h"

namespace brisolia {

class BannerView;

/// Initialises the ad service and puts a banner across the bottom of the screen for good.
class Banner : public Component {
 public:
  std::string adUnitId = "house-banner";
  std::shared_ptr<BannerView> bannerView;

 protected:
  void Start() override;

 private:
  void RequestBanner();
};

}  // namespace brisolia
