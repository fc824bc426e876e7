/*
 * Holds gold and health in memory and writes both to the preferences after each change. The
 * constructor loads them, and a revert in the preferences loads them again, so the fields follow
 * what is stored.
 */
#include "account/AccountStore.h"

#include <algorithm>
#include <string>

#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Saturate.h"

namespace brisolia {

namespace {
constexpr int kDefaultGold = 200;
constexpr int kDefaultHealth = 10;
}  // namespace

AccountStore& AccountStore::Singleton() { return Engine::Current().Context<AccountStore>(); }

AccountStore::AccountStore() {
  Load();
  // The callback captures this, so the subscription is kept in a member of the same object.
  reverted_ = Engine::Current().preferences().OnRevert([this] { Load(); });
}

void AccountStore::Load() {
  auto& prefs = Engine::Current().preferences();
  gold_ = prefs.GetInt("gold", kDefaultGold);
  health_ = prefs.GetInt("health", kDefaultHealth);
  if (health_ < 0) {
    Log::Warn("account: stored \"health\" is ", health_, ", reading it as 0");
    health_ = 0;
  }
}

void AccountStore::Save() {
  auto& prefs = Engine::Current().preferences();
  // Groups both values into one batch, which ends with this function.
  PreferenceBatch batch(prefs);
  prefs.SetInt("gold", gold_);
  prefs.SetInt("health", health_);
}

void AccountStore::SubGold(int count) {
  gold_ = SaturatingSub(gold_, count);
  Save();
}

void AccountStore::AddGold(int count) {
  gold_ = SaturatingAdd(gold_, count);
  Save();
  // Reports the new total, not the amount added.
  Engine::Current().analytics().SetUserProperty("gold", std::to_string(gold_));
}

void AccountStore::SubHealth() {
  // At 0 it stays 0, and Save still runs.
  health_ = std::max(health_ - 1, 0);
  Save();
}

void AccountStore::AddHealth(int value) {
  health_ = SaturatingAdd(health_, value);
  Save();
}

}  // namespace brisolia
