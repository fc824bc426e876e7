#pragma once
#include <vector>

#include "boosters/BoosterType.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Label;
class GameObject;

/// A booster button of the level screen: shows the stock, arms and disarms its booster.
class BoosterButton : public Component {
 public:
  static std::vector<Ref<BoosterButton>> all;
  BoosterType type = BoosterType::Bomb;
  Ref<GameObject> border;
  Ref<Label> countText;

  void Toggle();
  void Activate(bool value);
  static void DeactivateAll();

 protected:
  void Awake() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;
  void OnDestroy() override;
};

}  // namespace brisolia
