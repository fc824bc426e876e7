#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;
class Label;

/// What a shop entry sells. Its own order, not BoosterType's.
enum class ShopItemType { Health = 0, Dynamite = 1, Bomb = 2, Spinner = 3 };

/// One icon per kind; an entry shows only the one of its type.
struct ShopItemIcons {
  Ref<GameObject> Health;
  Ref<GameObject> Dynamite;
  Ref<GameObject> Bomb;
  Ref<GameObject> Spinner;
};

/// One entry of the booster shop: sells single units for gold.
class ShopItem : public Component {
 public:
  ShopItemType type = ShopItemType::Health;
  int price = 0;
  ShopItemIcons icons;
  Ref<Label> countText;
  Ref<Label> priceText;

  /// The player's amount of this entry's item; -1 for a type outside the four kinds.
  int count() const;
  /// Takes `price` gold and grants one unit; silently refused when gold is short.
  void Buy();
  /// The icon of `type`, or null for a type outside the four kinds.
  GameObject* GetIcon() const;

 protected:
  void Start() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;
};

}  // namespace brisolia
