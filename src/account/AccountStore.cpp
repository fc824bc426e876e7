#include "account/AccountStore.h"

#include <algorithm>
#include <string>

#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"

namespace brisolia {

namespace {
constexpr int kDefaultGold = 200;
constexpr int kDefaultHealth = 10;
}  // namespace

AccountStore& AccountStore::Singleton() { return Engine::Current().Context<AccountStore>(); }

AccountStore::AccountStore() { Load(); }

void AccountStore::Load() {
  auto& prefs = Engine::Current().preferences();
  gold_ = prefs.GetInt("gold", kDefaultGold);
  health_ = prefs.GetInt("health", kDefaultHealth);
}

void AccountStore::Save() {
  auto& prefs = Engine::Current().preferences();
  prefs.SetInt("gold", gold_);
  prefs.SetInt("health", health_);
}

void AccountStore::SubGold(int count) {
  gold_ -= count;
  Save();
}

void AccountStore::AddGold(int count) {
  gold_ += count;
  Save();
  Engine::Current().analytics().SetUserProperty("gold", std::to_string(gold_));
}

void AccountStore::SubHealth() {
  health_ = std::max(health_ - 1, 0);
  Save();
}

void AccountStore::AddHealth(int value) {
  health_ += value;
  Save();
}

}  // namespace brisolia
