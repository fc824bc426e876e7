/*
 * Gives the account tests a running game: it builds the harness from optional preferences and
 * scripted ads, runs the first moments, and looks up objects and components by scene path.
 */
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "account/AccountStore.h"
#include "backends/fake/FakeAdService.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "support/GameHarness.h"

namespace brisolia::testing {

/// The real main scene with scripted ads, started as far as the menu.
class ShopGame {
 public:
  // A test that keeps its preferences can build a second ShopGame over them and so act out a
  // restart; with none given, a null pointer goes into the harness options.
  explicit ShopGame(std::shared_ptr<MemoryPreferenceStore> prefs = nullptr)
      : ads(std::make_shared<FakeAdService>()), game(Options(std::move(prefs), ads)) {
    game.Advance(0.1);
  }

  static std::shared_ptr<MemoryPreferenceStore> Prefs(std::initializer_list<std::pair<const char*, int>> values) {
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    for (auto& [key, value] : values) prefs->SetInt(key, value);
    return prefs;
  }

  GameObject& Find(const std::string& path) {
    auto* o = game.engine().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  template <class T>
  T& Get(const std::string& path) {
    auto* c = Find(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  int gold() { return AccountStore::Singleton().gold(); }
  int health() { return AccountStore::Singleton().health(); }

  // Has to stay declared before game: members are built in this order, and game's options take a
  // copy of this pointer.
  std::shared_ptr<FakeAdService> ads;
  GameHarness game;

 private:
  static GameHarness::Options Options(std::shared_ptr<MemoryPreferenceStore> prefs,
                                      std::shared_ptr<FakeAdService> ads) {
    GameHarness::Options o;
    o.preferences = std::move(prefs);
    o.ads = std::move(ads);
    return o;
  }
};

}  // namespace brisolia::testing
