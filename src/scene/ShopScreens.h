#pragma once
#include <array>
#include <string>

#include "platform/Ref.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class Engine;

class Button;
class Float72;
class FreeGoldEntry;
class FreeHealth;
class GoldShop;
class GoldWarningIcon;
class Modal;
class ShopItem;
struct SceneSettings;

/// Gold prices of the booster shop, against 200 gold at the first start and roughly 10 to 40
/// gold per won level: a health costs a couple of wins, a spinner (which clears a whole colour)
/// several.
namespace prices {
inline constexpr int kHealth = 60;
inline constexpr int kDynamite = 40;
inline constexpr int kBomb = 80;
inline constexpr int kSpinner = 120;
}  // namespace prices

/// What the shop builders made.
struct ShopScreens {
  Ref<Modal> boosterShopModal;
  std::array<Ref<ShopItem>, 4> items;  ///< by ShopItemType
  Ref<GoldShop> goldShop;
  Ref<FreeGoldEntry> freeGoldEntry;
  Ref<GoldWarningIcon> goldWarningIcon;
  Ref<FreeHealth> freeHealth;
  Ref<Float72> float72;
};

/// The booster shop window "BoosterShop": four entries and a close button, closed.
void BuildBoosterShop(Engine& engine, GameObject& canvas, ShopScreens& out);
/// The gold shop window "GoldShop" with its free-gold entry and a close button, closed.
void BuildGoldShop(Engine& engine, GameObject& canvas, const std::string& rewardedAdUnitId, ShopScreens& out);
/// The free-health countdown and its claim control under `parent`, asking `timeServer`.
FreeHealth& BuildFreeHealth(Engine& engine, GameObject& parent, const std::string& timeServer, Vec2 position);
/// The heart offer inside its place `rect` (the menu's "float72").
Float72& BuildFloat72(Engine& engine, GameObject& rect);

/// Everything above, bound to the menu: its shop and gold shop buttons open the windows, the
/// gold shop button carries the badge, the free health sits under them, the heart offer in
/// "float72", and the menu object gets its FreeHealthNotification. Parts of the menu that are missing are skipped with
/// a warning.
ShopScreens BuildShops(Engine& engine, GameObject& canvas, const SceneSettings& settings);

}  // namespace brisolia
