#pragma once
#include "platform/PreferenceStore.h"

namespace brisolia {

/// The player's gold and health, kept in the preferences.
class AccountStore {
 public:
  static AccountStore& Singleton();
  AccountStore();

  int gold() const { return gold_; }
  int health() const { return health_; }
  void SubGold(int count);
  void AddGold(int count);
  void SubHealth();
  void AddHealth(int value = 1);

 private:
  void Load();
  void Save();
  int gold_ = 0;
  int health_ = 0;
  PreferenceStore::Subscription reverted_;  // a failed write: read back what is stored
};

}  // namespace brisolia
