/*
 * Sells single units of one kind for gold, with `type` choosing the counter, the icon and the
 * store that receives the unit. A purchase takes the gold and grants the unit inside one
 * preference batch, then pulses the icon. It leaves this entry's labels alone: the fixed update
 * rewrites them from the stores.
 */
#include "account/ShopItem.h"

#include <limits>
#include <string>

#include "account/AccountStore.h"
#include "boosters/BoosterStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "screens/IconPulse.h"
#include "screens/MenuHeader.h"

namespace brisolia {

int ShopItem::count() const {
  switch (type) {
    case ShopItemType::Health: return AccountStore::Singleton().health();
    case ShopItemType::Dynamite: return BoosterStore::Singleton().dynamites();
    case ShopItemType::Bomb: return BoosterStore::Singleton().bombs();
    case ShopItemType::Spinner: return BoosterStore::Singleton().spinners();
  }
  return -1;
}

GameObject* ShopItem::GetIcon() const {
  switch (type) {
    case ShopItemType::Health: return icons.Health.get();
    case ShopItemType::Dynamite: return icons.Dynamite.get();
    case ShopItemType::Bomb: return icons.Bomb.get();
    case ShopItemType::Spinner: return icons.Spinner.get();
  }
  return nullptr;
}

void ShopItem::Start() {
  // This only switches an icon on; the other three are not switched off here, so they have to
  // start inactive.
  if (auto* icon = GetIcon()) icon->SetActive(true);
}

double ShopItem::QuietUntil(double now) const {
  auto* price = priceText.get();
  auto* stock = countText.get();
  // The local `price` is the label and hides the member, hence `this->price`. A missing label
  // counts as up to date, so it cannot keep the entry from being quiet.
  const bool shown =
      (!price || price->text == std::to_string(this->price)) && (!stock || stock->text == std::to_string(count()));
  return shown ? std::numeric_limits<double>::infinity() : now;
}

void ShopItem::FixedUpdate() {
  if (auto* label = priceText.get()) label->text = std::to_string(price);
  if (auto* label = countText.get()) label->text = std::to_string(count());
}

void ShopItem::Buy() {
  auto& account = AccountStore::Singleton();
  // Gold equal to the price is enough: 50 gold buys an item at 50 and leaves 0.
  if (account.gold() < price) {
    // Refused: the price says "no".
    if (auto* label = priceText.get())
      if (auto* group = label->gameObject().parent()) Tween::Shake(*group, 36, 0.45f);
    return;
  }
  PreferenceBatch purchase(engine().preferences());  // the gold and the item: both or neither
  account.SubGold(price);
  auto* header = MenuHeader::Singleton.get();
  // Each kind is granted by exactly one call. Health goes through the header or straight to the
  // account, not both, or the unit would count twice.
  switch (type) {
    case ShopItemType::Health:
      // Without a menu header (a bare shop) the gain still counts, only without its pulse.
      if (header) {
        header->AddHealth(1, engine().ui().PixelCentre(gameObject()));
      } else account.AddHealth(1);
      break;
    case ShopItemType::Dynamite: BoosterStore::Singleton().AddDynamite(); break;
    case ShopItemType::Bomb: BoosterStore::Singleton().AddBomb(); break;
    case ShopItemType::Spinner: BoosterStore::Singleton().AddSpinner(); break;
  }
  purchase.Commit();
  if (auto* icon = GetIcon()) PulseIcon(*icon);
  if (header) header->Refresh();
}

}  // namespace brisolia
