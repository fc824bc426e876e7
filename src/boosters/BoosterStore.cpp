/*
 * Keeps the three booster counts in memory and mirrors them in the preferences. They are loaded on
 * construction, each change is saved at once, and a revert of the preferences loads them again, so
 * that memory does not keep a count the store has dropped.
 */
#include "boosters/BoosterStore.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Saturate.h"

namespace brisolia {

namespace {
constexpr const char* kDynamites = "dynamites";
constexpr const char* kBombs = "bombs";
constexpr const char* kSpinners = "spinners";
}  // namespace

BoosterStore& BoosterStore::Singleton() { return Engine::Current().Context<BoosterStore>(); }

BoosterStore::BoosterStore() {
  Load();
  reverted_ = Engine::Current().preferences().OnRevert([this] { Load(); });
}

void BoosterStore::Load() {
  auto& prefs = Engine::Current().preferences();
  // The second argument is the starting stock where nothing is stored yet: 10 here, 5 for each of
  // the others.
  dynamites_ = prefs.GetInt(kDynamites, 10);
  bombs_ = prefs.GetInt(kBombs, 5);
  spinners_ = prefs.GetInt(kSpinners, 5);
}

void BoosterStore::Save() {
  auto& prefs = Engine::Current().preferences();
  PreferenceBatch batch(prefs);
  prefs.SetInt(kDynamites, dynamites_);
  prefs.SetInt(kBombs, bombs_);
  prefs.SetInt(kSpinners, spinners_);
}

int BoosterStore::GetCount(BoosterType type) const {
  switch (type) {
    case BoosterType::Bomb: return bombs_;
    case BoosterType::Dynamite: return dynamites_;
    case BoosterType::Spinner: return spinners_;
  }
  // Reached only by a value outside the enum; BoosterButton::Toggle treats it like an empty stock.
  return -1;
}

// Returns the stock left after taking one, so 5 gives 4. The subtraction stops at the lowest int,
// not at zero.
int BoosterStore::SubCount(BoosterType type) {
  int result = -1;
  switch (type) {
    case BoosterType::Bomb: result = bombs_ = SaturatingSub(bombs_, 1); break;
    case BoosterType::Dynamite: result = dynamites_ = SaturatingSub(dynamites_, 1); break;
    case BoosterType::Spinner: result = spinners_ = SaturatingSub(spinners_, 1); break;
  }
  Save();
  return result;
}

void BoosterStore::AddBomb() {
  bombs_ = SaturatingAdd(bombs_, 1);
  Save();
}

void BoosterStore::AddDynamite() {
  dynamites_ = SaturatingAdd(dynamites_, 1);
  Save();
}

void BoosterStore::AddSpinner() {
  spinners_ = SaturatingAdd(spinners_, 1);
  Save();
}

}  // namespace brisolia
