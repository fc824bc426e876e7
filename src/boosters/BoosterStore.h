#pragma once
#include "boosters/BoosterType.h"
#include "platform/PreferenceStore.h"

namespace brisolia {

/// The player's stock of boosters, kept in the preferences.
class BoosterStore {
 public:
  static BoosterStore& Singleton();
  BoosterStore();

  int GetCount(BoosterType type) const;
  int SubCount(BoosterType type);
  void AddBomb();
  void AddDynamite();
  void AddSpinner();
  int dynamites() const { return dynamites_; }
  int bombs() const { return bombs_; }
  int spinners() const { return spinners_; }

 private:
  void Load();
  void Save();
  int dynamites_ = 0, bombs_ = 0, spinners_ = 0;
  PreferenceStore::Subscription reverted_;  // a failed write: read back what is stored
};

}  // namespace brisolia
