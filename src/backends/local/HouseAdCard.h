#pragma once
#include <functional>

#include "platform/AdArt.h"
#include "platform/Ref.h"

namespace brisolia {

class Engine;
class GameObject;
class Label;

/// The pieces of a shown house card that its ad drives.
struct HouseAdCard {
  Ref<GameObject> root;  ///< "HouseAd": a top canvas that covers and blocks the screen
  Ref<Label> countdown;  ///< rewarded cards only
};

/// Builds the full-screen promo card; the close button ("HouseAd/closeButton") runs `onClose`.
HouseAdCard BuildHouseAdCard(Engine& engine, const AdArt& art, bool rewarded, std::function<void()> onClose);

/// Takes a shown card away (at the end of the frame) and forgets it; nothing when none shows.
void DropHouseAdCard(HouseAdCard& card);

/// Builds the bottom strip ("HouseBanner"); returns the strip whose height is the banner's.
GameObject& BuildHouseBannerStrip(Engine& engine, const AdArt& art);

/// Canvas units of the 1920 reference that the banner strip is high.
inline constexpr float kHouseBannerHeight = 150;

}  // namespace brisolia
