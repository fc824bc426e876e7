/*
 * Loads a banner and, on a fill, builds its strip, which the destructor later removes. A banner
 * counts as loaded, and has a height above the game, only when the load status says so and the
 * strip exists.
 */
#include "backends/local/HouseBanner.h"

#include "backends/local/HouseAdCard.h"
#include "backends/local/HouseAdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

HouseBanner::HouseBanner(std::shared_ptr<HouseAdConfig> config, std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), load_(std::move(config)) {}

HouseBanner::~HouseBanner() {
  if (auto* strip = strip_.get()) {
    // The strip may hang below a canvas, so the walk climbs to the topmost parent and destroys
    // that; removing the strip alone would leave its ancestors behind.
    GameObject* root = strip;
    while (root->parent()) root = root->parent();
    root->engine().Destroy(*root);
  }
}

void HouseBanner::Load() {
  load_.Start("banner " + adUnitId_, weak_from_this(), [this](bool filled) {
    if (!filled) {
      Log::Info("house ads: banner ", adUnitId_, " got no fill");
      return;
    }
    strip_ = Ref<GameObject>(BuildHouseBannerStrip(Engine::Current(), load_.config().options().art));
  });
}

bool HouseBanner::IsLoaded() const { return load_.status == HouseAdLoad::Status::Loaded && strip_; }

float HouseBanner::Height() const {
  auto* strip = strip_.get();
  if (!strip || load_.status != HouseAdLoad::Status::Loaded) return 0;
  return strip->engine().ui().PixelRect(*strip).h;
}

}  // namespace brisolia
