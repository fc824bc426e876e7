/*
 * Checks the player's gold and health: their starting values, what each change writes to the
 * preferences and in which order, and how the numbers behave at their limits. The fixture keeps
 * one in-memory preference store for a whole test and builds a new Engine over it with each Start,
 * which acts out a restart. Tests then compare the account's values, the recorded writes and the
 * user properties sent to analytics.
 */
#include "account/AccountStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/fake/RecordingAnalytics.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"

namespace brisolia {
namespace {

using Writes = std::vector<std::pair<std::string, int>>;

/// Notes what the preferences hold at the moment a user property is set.
class SnoopingAnalytics : public RecordingAnalytics {
 public:
  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::vector<int> storedGoldSeen;
  void SetUserProperty(const std::string& name, const std::string& value) override {
    // A -1 here would show that no gold had been saved when the property was set.
    storedGoldSeen.push_back(prefs->GetInt("gold", -1));
    RecordingAnalytics::SetUserProperty(name, value);
  }
};

struct AccountStoreTest : ::testing::Test {
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  std::shared_ptr<SnoopingAnalytics> analytics = std::make_shared<SnoopingAnalytics>();
  std::unique_ptr<Engine> engine;

  /// A fresh process over the kept preferences.
  AccountStore& Start(int gold = -1, int health = -1) {
    analytics->prefs = prefs;
    // Destroyed first, because the assignment below would otherwise build the new engine while the
    // old one still lived.
    engine.reset();
    // A negative argument leaves the stored value, or its absence, as it is, so a second Start()
    // acts as a plain restart.
    if (gold >= 0) prefs->SetInt("gold", gold);
    if (health >= 0) prefs->SetInt("health", health);
    // The presets above are not the account's own writes, so the list a test compares starts
    // empty.
    prefs->ClearWrites();
    engine = std::make_unique<Engine>(EngineConfig{.preferences = prefs, .analytics = analytics});
    return AccountStore::Singleton();
  }
  std::vector<std::pair<std::string, std::string>> Properties() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& e : analytics->entries)
      if (!e.property.empty()) out.emplace_back(e.property, e.value);
    return out;
  }
};

}  // namespace

TEST_F(AccountStoreTest, FirstStartHas200GoldAnd10HealthAndWritesNothing) {
  AccountStore& store = Start();
  EXPECT_EQ(store.gold(), 200);
  EXPECT_EQ(store.health(), 10);
  EXPECT_TRUE(prefs->writes().empty());
  EXPECT_EQ(&AccountStore::Singleton(), &store);
}

TEST_F(AccountStoreTest, StoredValuesAreReadOnceAndChangesSurviveARestart) {
  Start(55, 3);
  EXPECT_EQ(AccountStore::Singleton().gold(), 55);
  EXPECT_EQ(AccountStore::Singleton().health(), 3);
  AccountStore::Singleton().SubGold(5);
  AccountStore::Singleton().AddHealth(4);
  prefs->SetInt("gold", 999);  // the store's fields are the truth now
  EXPECT_EQ(AccountStore::Singleton().gold(), 50);

  AccountStore& again = Start();
  // The restart reads the preferences afresh: gold is the 999 put in from outside, health the 3 +
  // 4 that was saved.
  EXPECT_EQ(again.gold(), 999);
  EXPECT_EQ(again.health(), 7);
}

TEST_F(AccountStoreTest, EveryChangeWritesGoldThenHealth) {
  struct Case {
    const char* name;
    int gold, health;
    void (*change)(AccountStore&);
    int goldAfter, healthAfter;
  };
  const Case cases[] = {
      {"SubHealth at 0 stays 0", 120, 0, [](AccountStore& s) { s.SubHealth(); }, 120, 0},
      {"SubHealth", 120, 4, [](AccountStore& s) { s.SubHealth(); }, 120, 3},
      {"AddHealth default adds 1", 120, 4, [](AccountStore& s) { s.AddHealth(); }, 120, 5},
      {"AddHealth has no cap", 120, 10, [](AccountStore& s) { s.AddHealth(7); }, 120, 17},
      {"AddGold", 200, 10, [](AccountStore& s) { s.AddGold(40); }, 240, 10},
      {"SubGold has no floor", 30, 2, [](AccountStore& s) { s.SubGold(50); }, -20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountStore& store = Start(c.gold, c.health);
    c.change(store);
    EXPECT_EQ(store.gold(), c.goldAfter);
    EXPECT_EQ(store.health(), c.healthAfter);
    // Both values are written by each change, even one that alters nothing: the first case expects
    // 120 and 0 to be written again.
    EXPECT_EQ(prefs->writes(), (Writes{{"gold", c.goldAfter}, {"health", c.healthAfter}}));
  }
}

TEST_F(AccountStoreTest, AddGoldSetsTheGoldUserPropertyAfterSavingSubGoldNever) {
  AccountStore& store = Start();
  store.AddGold(40);
  EXPECT_EQ(Properties(), (std::vector<std::pair<std::string, std::string>>{{"gold", "240"}}));
  // Taken at the moment of the call: 240 means the save came before the property.
  EXPECT_EQ(analytics->storedGoldSeen, std::vector<int>{240});
  store.SubGold(100);
  store.SubHealth();
  store.AddHealth(2);
  EXPECT_EQ(Properties().size(), 1u);
  store.AddGold(-1000);  // written in plain decimal, sign included
  // 200 + 40 - 100 - 1000 = -860, so the SubGold in between counts although it sent no property.
  EXPECT_EQ(Properties().back(), (std::pair<std::string, std::string>{"gold", "-860"}));
}

}  // namespace brisolia

namespace brisolia {

TEST_F(AccountStoreTest, StoredValuesFromOutsideNeitherShowNegativeHealthNorOverflow) {
  std::vector<std::string> warnings;
  Log::SetObserver([&warnings](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warn) warnings.emplace_back(line);
  });
  prefs->SetInt("health", -5);  // Start only stores what a player could have
  // Gold is preset ten below the top, so adding 40 would pass INT_MAX by 30.
  AccountStore& store = Start(INT_MAX - 10);
  EXPECT_EQ(store.health(), 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("health"), std::string::npos);
  store.AddGold(40);  // held at the top instead of wrapping to a debt
  EXPECT_EQ(store.gold(), INT_MAX);
  // Taking away INT_MIN means adding 2^31, which an int cannot hold, so gold has to stay at the
  // top.
  store.SubGold(INT_MIN);
  EXPECT_EQ(store.gold(), INT_MAX);
  store.AddHealth(INT_MAX);
  store.AddHealth(1);
  EXPECT_EQ(store.health(), INT_MAX);
  Log::SetObserver(nullptr);
}

}  // namespace brisolia
