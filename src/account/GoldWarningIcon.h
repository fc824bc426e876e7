#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;

/// The badge on the gold shop button, shown until the shop is first opened.
class GoldWarningIcon : public Component {
 public:
  static constexpr const char* kKey = "free_gold_icon";
  Ref<GameObject> icon;

  /// Retires the badge for good.
  void Hide();

 protected:
  void Start() override;
};

}  // namespace brisolia
