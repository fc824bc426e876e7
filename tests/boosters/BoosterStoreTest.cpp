/*
 * Checks the saved booster stock: its starting counts, how it changes, and that it survives a
 * restart. Each test boots an engine over preferences that live outside it and then works through
 * BoosterStore::Singleton(). Starting stocks go into the preferences before Boot. Because the
 * preferences also record their writes, they show what was saved and in which order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boosters/BoosterStore.h"
#include "platform/Engine.h"
#include "platform/MemoryPreferenceStore.h"

namespace brisolia::testing {
namespace {

using Writes = std::vector<std::pair<std::string, int>>;

// Keeps the preferences apart from the engine, so that Boot can replace the engine as a restart
// would while the saved values stay.
struct StoreWorld {
  StoreWorld() : prefs(std::make_shared<MemoryPreferenceStore>()) {}
  Engine& Boot() {
    // The old engine must go first; otherwise the new one would be built while the old still
    // lives, and two would exist at once.
    engine.reset();
    engine = std::make_unique<Engine>(EngineConfig{.preferences = prefs, .assetsDir = BRISOLIA_TEST_ASSETS});
    return *engine;
  }
  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::unique_ptr<Engine> engine;
};

TEST(BoosterStoreTest, FirstStartHasTenDynamitesFiveBombsFiveSpinners) {
  StoreWorld w;
  w.Boot();
  auto& store = BoosterStore::Singleton();
  EXPECT_EQ(store.dynamites(), 10);
  EXPECT_EQ(store.bombs(), 5);
  EXPECT_EQ(store.spinners(), 5);
  EXPECT_EQ(store.GetCount(BoosterType::Dynamite), 10);
  EXPECT_EQ(store.GetCount(BoosterType::Bomb), 5);
  EXPECT_EQ(store.GetCount(BoosterType::Spinner), 5);
  EXPECT_EQ(&BoosterStore::Singleton(), &store);
  EXPECT_TRUE(w.prefs->writes().empty());  // reading writes nothing
}

TEST(BoosterStoreTest, EveryChangeWritesAllThreeKeysInOrder) {
  struct Case {
    const char* name;
    std::function<int(BoosterStore&)> change;  // returns what the call returned, or 0
    int returned;
    Writes writes;
  };
  // Each row starts from 4 dynamites, 3 bombs and 1 spinner. SubCount returns the new count, so a
  // bomb gives 3 - 1 = 2; an unknown kind returns -1, changes no count and still writes all three
  // keys.
  const std::vector<Case> cases = {
      {"SubCount bomb",
       [](BoosterStore& s) { return s.SubCount(BoosterType::Bomb); },
       2,
       {{"dynamites", 4}, {"bombs", 2}, {"spinners", 1}}},
      {"SubCount dynamite",
       [](BoosterStore& s) { return s.SubCount(BoosterType::Dynamite); },
       3,
       {{"dynamites", 3}, {"bombs", 3}, {"spinners", 1}}},
      {"SubCount spinner below zero",
       [](BoosterStore& s) { return s.SubCount(BoosterType::Spinner); },
       0,
       {{"dynamites", 4}, {"bombs", 3}, {"spinners", 0}}},
      {"SubCount unknown kind",
       [](BoosterStore& s) { return s.SubCount(static_cast<BoosterType>(7)); },
       -1,
       {{"dynamites", 4}, {"bombs", 3}, {"spinners", 1}}},
      {"AddBomb",
       [](BoosterStore& s) {
         s.AddBomb();
         return 0;
       },
       0,
       {{"dynamites", 4}, {"bombs", 4}, {"spinners", 1}}},
      {"AddDynamite",
       [](BoosterStore& s) {
         s.AddDynamite();
         return 0;
       },
       0,
       {{"dynamites", 5}, {"bombs", 3}, {"spinners", 1}}},
      {"AddSpinner",
       [](BoosterStore& s) {
         s.AddSpinner();
         return 0;
       },
       0,
       {{"dynamites", 4}, {"bombs", 3}, {"spinners", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld w;
    w.prefs->SetInt("dynamites", 4);
    w.prefs->SetInt("bombs", 3);
    w.prefs->SetInt("spinners", 1);
    // Setting the starting stock is recorded as well and would otherwise stand before the three
    // expected writes.
    w.prefs->ClearWrites();
    w.Boot();
    auto& store = BoosterStore::Singleton();
    EXPECT_EQ(c.change(store), c.returned);
    EXPECT_EQ(w.prefs->writes(), c.writes);
  }
}

TEST(BoosterStoreTest, SubCountHasNoLowerBoundAndUnknownKindsReadMinusOne) {
  StoreWorld w;
  w.prefs->SetInt("spinners", 0);
  w.Boot();
  auto& store = BoosterStore::Singleton();
  // 0 - 1 gives -1, the same number an unknown kind returns, so the result alone does not tell the
  // two apart.
  EXPECT_EQ(store.SubCount(BoosterType::Spinner), -1);
  EXPECT_EQ(store.spinners(), -1);
  EXPECT_EQ(store.GetCount(static_cast<BoosterType>(3)), -1);
}

TEST(BoosterStoreTest, StockSurvivesARestartOnTheSamePreferences) {
  StoreWorld w;
  w.Boot();
  // After the restart 5 - 1 = 4 bombs and 5 + 1 = 6 spinners must come back.
  BoosterStore::Singleton().SubCount(BoosterType::Bomb);
  BoosterStore::Singleton().AddSpinner();

  w.Boot();  // a new process context reads the preferences again
  auto& store = BoosterStore::Singleton();
  EXPECT_EQ(store.bombs(), 4);
  EXPECT_EQ(store.spinners(), 6);
  EXPECT_EQ(store.dynamites(), 10);
}

}  // namespace
}  // namespace brisolia::testing
