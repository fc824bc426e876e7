/*
 * Shows the account's gold and health and is the route for gains that should be seen. The add
 * methods change the account first, then pulse the icon, rewrite the labels and launch the flying
 * icons, so the balance never depends on the animation. Code that changes the account directly
 * must call Refresh itself, as Menu does.
 */
#include "screens/MenuHeader.h"

#include <string>

#include "account/AccountStore.h"
#include "platform/GameObject.h"
#include "platform/ui/Label.h"
#include "screens/IconPulse.h"
#include "screens/RewardFlight.h"

namespace brisolia {

Ref<MenuHeader> MenuHeader::Singleton;

void MenuHeader::Awake() { Singleton = this; }

void MenuHeader::Start() { Refresh(); }

void MenuHeader::Refresh() {
  auto& account = AccountStore::Singleton();
  if (auto* label = goldText.get()) label->text = std::to_string(account.gold());
  if (auto* label = healthText.get()) label->text = std::to_string(account.health());
}

void MenuHeader::AddGold(int amount, std::optional<Vec2> fromPixel) {
  AccountStore::Singleton().AddGold(amount);
  if (auto* icon = goldIcon.get()) Pulse(*icon);
  Refresh();
  FlyIn("Sprites/UI/gold", goldIcon.get(), goldCounter.get(), amount, fromPixel);
}

void MenuHeader::AddHealth(int amount, std::optional<Vec2> fromPixel) {
  AccountStore::Singleton().AddHealth(amount);
  if (auto* icon = healthIcon.get()) Pulse(*icon);
  Refresh();
  FlyIn("Sprites/UI/health", healthIcon.get(), healthCounter.get(), amount, fromPixel);
}

void MenuHeader::FlyIn(const char* sprite, GameObject* icon, GameObject* counter, int amount,
                       std::optional<Vec2> from) {
  auto* flight = RewardFlight::Singleton.get();
  // Without a flight component or a target icon only the animation is dropped; the gain is already
  // in the account.
  if (!flight || !icon) return;
  // A missing counter plate is replaced by the icon itself as the thing to bump.
  flight->Fly(sprite, from.value_or(flight->ScreenCentre()), *icon, counter ? *counter : *icon, amount);
}

void MenuHeader::Pulse(GameObject& icon) { PulseIcon(icon); }

}  // namespace brisolia
