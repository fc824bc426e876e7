/*
 * Checks that an operation changing several stored values reaches the preference store as one
 * commit, and what the game does when the store refuses a write or cannot keep anything: the
 * values go back and a notice shows for a limited time. Flow runs the game over an in-memory store
 * that lists its commits and can be told to fail. The commit tests clear that list just before the
 * step they examine, so earlier writes do not count.
 */
#include "screens/SaveNotice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "boosters/BoosterStore.h"
#include "platform/ui/Label.h"
#include "screens/Flow.h"
#include "screens/MenuHeader.h"

namespace brisolia::testing {
namespace {

using Rows = std::vector<PreferenceStore::Row>;

bool Holds(const Rows& rows, const std::string& key) {
  return std::any_of(rows.begin(), rows.end(), [&key](const auto& row) { return row.first == key; });
}

/// The one write that carried `key`; fails the test unless there is exactly one.
Rows OnlyWriteWith(const MemoryPreferenceStore& prefs, const std::string& key) {
  // With several matches the last one is returned, with none an empty list. The EXPECT marks the
  // failure without stopping, so the caller's checks still run on that result.
  Rows found;
  int count = 0;
  for (const auto& rows : prefs.commits())
    if (Holds(rows, key)) {
      found = rows;
      ++count;
    }
  EXPECT_EQ(count, 1) << key;
  return found;
}

/// Preferences in memory that say they cannot be kept (a data folder that cannot be written).
class UnsavedPreferences : public MemoryPreferenceStore {
 public:
  // Only this answer differs and writes still succeed, so a notice shown over this store comes
  // from the answer and not from a failed write.
  bool persistent() const override { return false; }
};

// Looks the notice up on every call, so it reports the current state; the Flow it refers to must
// outlive it.
struct Notice {
  Flow& f;
  bool shown() { return f.Find("CanvasNotice/saveNotice").activeSelf(); }
  std::string text() { return f.Find("CanvasNotice/saveNotice/subtext").GetComponent<Label>()->text; }
};

void OpenShop(Flow& f) {
  // A failed ASSERT leaves only this helper, and the calling test carries on.
  ASSERT_TRUE(f.game.Click("shopButton"));
  f.game.Advance(0.3);
}

}  // namespace

TEST(SaveNoticeTest, EveryOperationOfSeveralValuesIsOneWrite) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  Flow f(prefs);
  f.StartLevel();
  prefs->ClearWrites();
  f.Win(31.2f);
  f.game.Advance(1.0);
  {
    SCOPED_TRACE("the level-end payout");
    const Rows payout = OnlyWriteWith(*prefs, "level");
    // Level, gold and fall count share one commit, so an interruption cannot store the payout
    // without the level that earned it.
    EXPECT_TRUE(Holds(payout, "gold") && Holds(payout, "levelFallCount"));
  }
  prefs->ClearWrites();
  ASSERT_TRUE(f.game.Click("restartButton"));
  {
    SCOPED_TRACE("replaying the won level: its gold and the level back");
    const Rows replay = OnlyWriteWith(*prefs, "level");
    EXPECT_TRUE(Holds(replay, "gold"));
  }

  auto shopPrefs = std::make_shared<MemoryPreferenceStore>();
  Flow shop(shopPrefs);
  OpenShop(shop);
  shopPrefs->ClearWrites();
  ASSERT_TRUE(shop.game.Click("bombItem/buyButton"));
  {
    SCOPED_TRACE("a purchase: the gold and the bomb");
    const Rows purchase = OnlyWriteWith(*shopPrefs, "bombs");
    EXPECT_TRUE(Holds(purchase, "gold"));
    EXPECT_EQ(shopPrefs->commits().size(), 1u);
  }
}

TEST(SaveNoticeTest, AWriteThatFailsDuringPlayIsToldOnceAndUndone) {
  auto prefs = Flow::Prefs({{"gold", 500}});
  Flow f(prefs);
  Notice notice{f};
  f.game.Advance(1.0);
  EXPECT_FALSE(notice.shown());
  OpenShop(f);
  const int bombs = BoosterStore::Singleton().bombs();

  prefs->SetFailing(true);  // the disk is full
  ASSERT_TRUE(f.game.Click("bombItem/buyButton"));
  // Both halves of the purchase are undone in memory, and the header label checked below follows.
  EXPECT_EQ(f.gold(), 500);
  EXPECT_EQ(BoosterStore::Singleton().bombs(), bombs);
  f.game.Advance(0.1);
  EXPECT_TRUE(notice.shown());
  EXPECT_EQ(notice.text(), SaveNotice::kWriteFailed);
  EXPECT_EQ(MenuHeader::Singleton->goldText->text, "500");
  f.game.Advance(SaveNotice::kShowSeconds + 0.1);
  EXPECT_FALSE(notice.shown());

  ASSERT_TRUE(f.game.Click("bombItem/buyButton"));
  f.game.Advance(0.1);
  EXPECT_FALSE(notice.shown());  // told once
  EXPECT_EQ(f.gold(), 500);

  prefs->SetFailing(false);  // room again
  ASSERT_TRUE(f.game.Click("bombItem/buyButton"));
  EXPECT_EQ(BoosterStore::Singleton().bombs(), bombs + 1);
  // The default of -1 tells a missing key from a stored value, here and in the checks below.
  EXPECT_EQ(prefs->GetInt("bombs", -1), bombs + 1);
  EXPECT_EQ(prefs->GetInt("gold", -1), f.gold());
}

TEST(SaveNoticeTest, AWinThatCannotBeSavedKeepsTheStoredLevelAndGold) {
  auto prefs = Flow::Prefs({{"level", 3}, {"gold", 500}});
  Flow f(prefs);
  Notice notice{f};
  f.StartLevel();
  // Taken after the level has started, so the comparison covers the failed win alone.
  const int health = f.health();
  prefs->SetFailing(true);  // the disk fills during the level
  f.Win(31.2f);
  f.game.Advance(1.0);
  EXPECT_EQ(f.level(), 3);
  EXPECT_EQ(f.gold(), 500);
  EXPECT_EQ(f.health(), health);
  EXPECT_EQ(prefs->GetInt("level", -1), 3);
  EXPECT_EQ(prefs->GetInt("gold", -1), 500);
  EXPECT_TRUE(notice.shown());
  EXPECT_EQ(notice.text(), SaveNotice::kWriteFailed);
}

TEST(SaveNoticeTest, PreferencesThatCannotBeKeptAreToldAtStartOnce) {
  auto prefs = std::make_shared<UnsavedPreferences>();
  Flow f(prefs);
  Notice notice{f};
  EXPECT_TRUE(notice.shown());
  EXPECT_EQ(notice.text(), SaveNotice::kNotSaved);
  f.game.Advance(SaveNotice::kShowSeconds + 0.1);
  EXPECT_FALSE(notice.shown());
  f.StartLevel();
  f.game.Advance(10);
  EXPECT_FALSE(notice.shown());
}

}  // namespace brisolia::testing
