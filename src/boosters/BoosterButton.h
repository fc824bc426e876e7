#pragma once
#include <string>
#include <vector>

#include "boosters/BoosterType.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class BoosterStore;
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

 private:
  // The stock as last written into the label: it is written again only when either changed.
  BoosterStore* store_ = nullptr;
  int shownCount_ = 0;
  std::string shownText_;
};

}  // namespace brisolia
