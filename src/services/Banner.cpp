#include "services/Banner.h"

#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace brisolia {

void Banner::Start() {
  Ref<Banner> self(this);
  engine().ads().Initialize([self] {
    if (self) self->RequestBanner();
  });
}

void Banner::RequestBanner() {
  // The service sizes the banner itself: adaptive, full width, at the bottom.
  bannerView = engine().ads().CreateBanner(adUnitId);
  if (!bannerView) {
    Log::Warn("Banner: the ad service made no banner");
    return;
  }
  bannerView->Load();
}

}  // namespace brisolia
