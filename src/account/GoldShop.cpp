/*
 * Opens the shop window and hides its badge; either may be missing, and the opening is logged all
 * the same.
 */
#include "account/GoldShop.h"

#include "account/GoldWarningIcon.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "screens/Modal.h"

namespace brisolia {

Ref<GoldShop> GoldShop::Singleton;

void GoldShop::Awake() {
  // A later instance takes the slot only once the current one's object is gone.
  if (auto* current = Singleton.get(); current && current->gameObject().exists()) return;
  Singleton = this;
}

void GoldShop::Show() {
  if (auto* m = modal.get()) m->Show();
  engine().analytics().LogEvent("open_gold_shop");
  if (auto* badge = goldWarningIcon.get()) badge->Hide();
}

}  // namespace brisolia
