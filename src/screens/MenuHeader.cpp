#include "screens/MenuHeader.h"

#include <string>

#include "account/AccountStore.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/Label.h"
#include "screens/IconPulse.h"

namespace brisolia {

Ref<MenuHeader> MenuHeader::Singleton;

void MenuHeader::Awake() { Singleton = this; }

void MenuHeader::Start() { Refresh(); }

void MenuHeader::Refresh() {
  auto& account = AccountStore::Singleton();
  if (auto* label = goldText.get()) label->text = std::to_string(account.gold());
  if (auto* label = healthText.get()) label->text = std::to_string(account.health());
}

void MenuHeader::AddGold(int amount) {
  AccountStore::Singleton().AddGold(amount);
  if (auto* icon = goldIcon.get()) Pulse(*icon);
  Refresh();
}

void MenuHeader::AddHealth(int amount) {
  AccountStore::Singleton().AddHealth(amount);
  if (auto* icon = healthIcon.get()) Pulse(*icon);
  Refresh();
}

void MenuHeader::Pulse(GameObject& icon) { PulseIcon(icon); }

}  // namespace brisolia
