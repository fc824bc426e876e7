#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "account/AccountStore.h"
#include "backends/fake/FakeAdService.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "support/GameHarness.h"

namespace brisolia::testing {

/// The real main scene with a scripted ad service, and the few steps every flow test takes.
class Flow {
 public:
  /// `scriptAds` runs before the scene's first frame, where the first ads are made and loaded.
  explicit Flow(std::shared_ptr<MemoryPreferenceStore> prefs = nullptr,
                const std::function<void(FakeAdService&)>& scriptAds = {}, unsigned seed = 1)
      : ads(std::make_shared<FakeAdService>()), game(Options(prefs, ads, seed)) {
    if (scriptAds) scriptAds(*ads);
    game.Advance(0.1);  // the menu has started
  }

  static GameHarness::Options Options(std::shared_ptr<MemoryPreferenceStore> prefs, std::shared_ptr<FakeAdService> ads,
                                      unsigned seed) {
    GameHarness::Options o;
    o.preferences = prefs;
    o.ads = ads;
    o.seed = seed;
    return o;
  }

  static std::shared_ptr<MemoryPreferenceStore> Prefs(std::initializer_list<std::pair<const char*, int>> values) {
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    for (auto& [key, value] : values) prefs->SetInt(key, value);
    return prefs;
  }

  /// Starts the current level from the menu and lets the board settle.
  void StartLevel() {
    ASSERT_TRUE(game.Click("startButton"));
    game.Advance(2.0);
  }

  State& state() { return *State::Singleton; }
  int gold() { return AccountStore::Singleton().gold(); }
  int health() { return AccountStore::Singleton().health(); }
  int level() { return LevelStore::Singleton().level(); }

  /// Completes every target as the board reports collected target gems, after `revenue` gold was earned.
  void Win(float revenue) {
    state().AddRevenue(revenue);
    for (size_t t = 0; t < state().targets().size(); ++t)
      while (state().targets()[t]->count > 0) state().RemoveTarget(state().targets()[t]->value);
  }

  /// Spends every move left, as the board does after each blast.
  void SpendMoves() {
    while (state().moves() > 0) state().SubMove();
  }

  bool IsOpen(const std::string& window) {
    const auto state = game.State();
    for (auto& w : state["windows"])
      if (w == window) return true;
    return false;
  }

  std::string Label(const std::string& path) {
    const auto state = game.State();
    const auto& labels = state["labels"];
    return labels.contains(path) ? labels[path].get<std::string>() : std::string("<none>");
  }

  GameObject& Find(const std::string& path) {
    auto* o = game.engine().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  std::shared_ptr<FakeAdService> ads;
  GameHarness game;
};

}  // namespace brisolia::testing
