#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class FreeGoldEntry;
class GoldWarningIcon;
class Modal;

/// The gold shop window's controller.
class GoldShop : public Component {
 public:
  static Ref<GoldShop> Singleton;
  Ref<Modal> modal;
  Ref<FreeGoldEntry> freeGoldEntry;  ///< works on its own; kept for the scene's bindings
  Ref<GoldWarningIcon> goldWarningIcon;

  /// Opens the window, logs "open_gold_shop" and retires the badge.
  void Show();

 protected:
  void Awake() override;
};

}  // namespace brisolia
