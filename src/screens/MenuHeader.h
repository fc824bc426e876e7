#pragma once
#include <optional>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;
class Label;

/// The gold and health counters of the menu, with a pulse that marks a gain.
class MenuHeader : public Component {
 public:
  static Ref<MenuHeader> Singleton;
  Ref<GameObject> goldIcon;
  Ref<GameObject> healthIcon;
  Ref<Label> goldText;
  Ref<Label> healthText;
  Ref<GameObject> goldCounter;  ///< the number plates, bumped as flown icons land
  Ref<GameObject> healthCounter;

  void Refresh();
  /// Gains, with the header's pulse; the icons fly in from `fromPixel` (the screen's centre when
  /// not given).
  void AddGold(int amount, std::optional<Vec2> fromPixel = std::nullopt);
  void AddHealth(int amount, std::optional<Vec2> fromPixel = std::nullopt);

 protected:
  void Awake() override;
  void Start() override;

 private:
  static void Pulse(GameObject& icon);
  static void FlyIn(const char* sprite, GameObject* icon, GameObject* counter, int amount, std::optional<Vec2> from);
};

}  // namespace brisolia
