#include "boosters/BoosterStore.h"

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"

namespace brisolia {

namespace {
constexpr const char* kDynamites = "dynamites";
constexpr const char* kBombs = "bombs";
constexpr const char* kSpinners = "spinners";
}  // namespace

BoosterStore& BoosterStore::Singleton() { return Engine::Current().Context<BoosterStore>(); }

BoosterStore::BoosterStore() { Load(); }

void BoosterStore::Load() {
  auto& prefs = Engine::Current().preferences();
  dynamites_ = prefs.GetInt(kDynamites, 10);
  bombs_ = prefs.GetInt(kBombs, 5);
  spinners_ = prefs.GetInt(kSpinners, 5);
}

void BoosterStore::Save() {
  auto& prefs = Engine::Current().preferences();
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
  return -1;
}

int BoosterStore::SubCount(BoosterType type) {
  int result = -1;
  switch (type) {
    case BoosterType::Bomb: result = --bombs_; break;
    case BoosterType::Dynamite: result = --dynamites_; break;
    case BoosterType::Spinner: result = --spinners_; break;
  }
  Save();
  return result;
}

void BoosterStore::AddBomb() {
  ++bombs_;
  Save();
}

void BoosterStore::AddDynamite() {
  ++dynamites_;
  Save();
}

void BoosterStore::AddSpinner() {
  ++spinners_;
  Save();
}

}  // namespace brisolia
