#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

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

  void Refresh();
  void AddGold(int amount);
  void AddHealth(int amount);

 protected:
  void Awake() override;
  void Start() override;

 private:
  static void Pulse(GameObject& icon);
};

}  // namespace brisolia
