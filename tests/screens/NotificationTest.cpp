/*
 * Simulates a device across several starts of the game, to check when the free-health notification
 * is scheduled, postponed, paid out or left alone. A test makes a first start, may alter the
 * in-memory notification service, then restarts: the new game shares the same preference store and
 * takes over the old service's contents with the clock moved on. The stored lastNotificationId
 * links the runs, since it names the entry that the first start scheduled. The final test checks
 * the parser of the gift text by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "account/AccountStore.h"
#include "platform/GameObject.h"
#include "platform/MemoryNotificationService.h"
#include "platform/MemoryPreferenceStore.h"
#include "screens/FreeHealthNotification.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

constexpr int64_t kTwoDays = 48 * 3600;

// Handing one store to successive games is what makes a second harness a restart and not a fresh
// install.
GameHarness::Options WithPrefs(std::shared_ptr<MemoryPreferenceStore> prefs) {
  GameHarness::Options o;
  o.preferences = std::move(prefs);
  return o;
}

/// The device's notification service outlives the game: a restart sees what the last run left.
void CarryOver(MemoryNotificationService& from, MemoryNotificationService& to, int64_t later) {
  // The id counter goes along too, so an unchanged nextId later shows that nothing new was sent.
  // The launch is left out: it belongs to one start, and Restart sets it.
  to.channels = from.channels;
  to.entries = from.entries;
  to.nextId = from.nextId;
  to.now = from.now + later;
}

class NotificationTest : public ::testing::Test {
 protected:
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();

  /// A first start of the game, as far as the menu.
  std::unique_ptr<GameHarness> FirstStart() {
    auto game = std::make_unique<GameHarness>(WithPrefs(prefs));
    game->Advance(0.1);
    return game;
  }
  /// The next start, `later` seconds on; `launch` is what the game was opened from.
  std::unique_ptr<GameHarness> Restart(GameHarness& before, int64_t later,
                                       std::optional<NotificationLaunch> launch = std::nullopt) {
    // The old contents and the launch must be in place before the first Advance, in which the game
    // looks at them. The earlier game stays alive, so a test can still compare with it.
    auto game = std::make_unique<GameHarness>(WithPrefs(prefs));
    CarryOver(before.notifications(), game->notifications(), later);
    game->notifications().launch = launch;
    game->Advance(0.1);
    return game;
  }
};

TEST_F(NotificationTest, FirstStartRegistersTheChannelAndSchedulesTwoDaysAhead) {
  auto game = FirstStart();
  auto& service = game->notifications();
  ASSERT_EQ(service.channels.size(), 1u);
  const auto& channel = service.channels[0];
  EXPECT_EQ(channel.id, "main");
  EXPECT_EQ(channel.name, "Default Channel");
  EXPECT_EQ(channel.description, "Main notifications");
  EXPECT_EQ(channel.importance, NotificationChannel::Importance::Low);
  EXPECT_FALSE(channel.canBypassDnd || channel.canShowBadge || channel.enableLights || channel.enableVibration);
  EXPECT_EQ(channel.lockScreenVisibility, NotificationChannel::LockScreen::Private);

  ASSERT_EQ(service.entries.size(), 1u);
  const auto& [id, entry] = *service.entries.begin();
  EXPECT_EQ(entry.channel, "main");
  EXPECT_EQ(entry.notification.title, "Get free 5 health");
  EXPECT_EQ(entry.notification.text, "The brisolia waiting for you");
  EXPECT_EQ(entry.notification.intentData, "health.5");
  EXPECT_EQ(entry.notification.fireTime, service.now + kTwoDays);
  EXPECT_EQ(prefs->GetInt("lastNotificationId", -1), id);
  EXPECT_EQ(game->analytics().Count("launch_by_notification"), 0);
}

TEST_F(NotificationTest, StartOneDayLaterPushesThePendingOneBack) {
  auto first = FirstStart();
  const int id = prefs->GetInt("lastNotificationId", -1);
  auto next = Restart(*first, 24 * 3600);
  auto& service = next->notifications();
  ASSERT_EQ(service.entries.size(), 1u);
  // The entry had 24 hours to go; it now fires 48 hours from this start, 72 after the first, under
  // its old id.
  EXPECT_EQ(service.entries.at(id).notification.fireTime, service.now + kTwoDays);
  EXPECT_EQ(service.entries.at(id).status, NotificationStatus::Scheduled);
  EXPECT_EQ(service.channels.size(), 1u);                    // not registered again
  EXPECT_EQ(service.nextId, first->notifications().nextId);  // nothing new sent
  EXPECT_EQ(prefs->GetInt("lastNotificationId", -1), id);
}

TEST_F(NotificationTest, OpeningFromItLogsCancelsAndGivesFiveHealth) {
  auto first = FirstStart();
  const int id = prefs->GetInt("lastNotificationId", -1);
  // A copy, whose notification the launch below hands to the next start. Three days is past the
  // fire time of 48 hours, so the entry is marked Delivered to match.
  auto fired = first->notifications().entries.at(id);
  first->notifications().entries.at(id).status = NotificationStatus::Delivered;

  auto next = Restart(*first, 3 * 24 * 3600, NotificationLaunch{id, "main", fired.notification});
  EXPECT_EQ(next->analytics().Count("launch_by_notification"), 1);
  EXPECT_EQ(next->notifications().entries.count(id), 0u);  // cancelled
  // The starting 10 plus the gift of 5, both in the live account and in the saved preferences.
  EXPECT_EQ(AccountStore::Singleton().health(), 15);
  EXPECT_EQ(prefs->GetInt("health", -1), 15);
  auto* icon = next->engine().Find("menuHeader/health/healthIcon");
  ASSERT_NE(icon, nullptr);
  next->Advance(0.02);
  EXPECT_GT(icon->localScale.x, 1.f);  // the header's pulse

  // Spent: the next start schedules nothing.
  auto after = Restart(*next, 3600);
  EXPECT_TRUE(after->notifications().entries.empty());
  EXPECT_EQ(after->notifications().nextId, first->notifications().nextId);
}

TEST_F(NotificationTest, StartAfterItFiredSchedulesNothing) {
  auto first = FirstStart();
  const int id = prefs->GetInt("lastNotificationId", -1);
  // A reference this time: the change lands in the first service, and Restart copies it over. No
  // launch is passed, so nothing is paid and health stays at 10.
  auto& entry = first->notifications().entries.at(id);
  entry.status = NotificationStatus::Delivered;
  const int64_t fireTime = entry.notification.fireTime;

  auto next = Restart(*first, 3 * 24 * 3600);
  auto& service = next->notifications();
  ASSERT_EQ(service.entries.size(), 1u);
  EXPECT_EQ(service.entries.at(id).notification.fireTime, fireTime);
  EXPECT_EQ(service.entries.at(id).status, NotificationStatus::Delivered);
  EXPECT_EQ(service.nextId, first->notifications().nextId);
  EXPECT_EQ(service.channels.size(), 1u);
  EXPECT_EQ(AccountStore::Singleton().health(), 10);
}

TEST_F(NotificationTest, OddIntentDataIsCancelledButPaysNothing) {
  // gold.5 has a valid form, as gold.40 does in the parser test below, so it is the word that
  // earns nothing here; others, such as health.-5, do not parse.
  for (const char* data : {"gold.5", "health", "health.x", "health.5.1", "", "health.-5", ".5"}) {
    SCOPED_TRACE(data);
    // A new store for each case: with the old one, the second pass would find a saved id and not
    // be a first start.
    prefs = std::make_shared<MemoryPreferenceStore>();
    auto first = FirstStart();
    const int id = prefs->GetInt("lastNotificationId", -1);
    auto next = Restart(*first, 60, NotificationLaunch{id, "main", {"t", "x", 0, data}});
    EXPECT_EQ(next->analytics().Count("launch_by_notification"), 1);
    // After 60 s the entry was still pending; being opened is enough to log and cancel it,
    // whatever its data.
    EXPECT_EQ(next->notifications().entries.count(id), 0u);
    EXPECT_EQ(AccountStore::Singleton().health(), 10);
  }
}

TEST(IntentDataTest, WordDotDecimalNumberOnly) {
  struct Case {
    const char* data;
    std::optional<std::pair<const char*, int>> gift;
  };
  // Zero is accepted as an amount, while signs, spaces and trailing characters are refused.
  // 99999999999 exceeds the 2147483647 that a 32-bit int can hold and gives no gift, not a wrapped
  // number.
  const Case cases[] = {{"health.5", {{"health", 5}}},
                        {"health.12", {{"health", 12}}},
                        {"gold.40", {{"gold", 40}}},
                        {"health.0", {{"health", 0}}},
                        {"health", std::nullopt},
                        {"health.", std::nullopt},
                        {".5", std::nullopt},
                        {"health.5.1", std::nullopt},
                        {"health.-5", std::nullopt},
                        {"health.+5", std::nullopt},
                        {"health. 5", std::nullopt},
                        {"heal th.5", std::nullopt},
                        {"health.5x", std::nullopt},
                        {"health.99999999999", std::nullopt},
                        {"", std::nullopt}};
  for (const auto& c : cases) {
    auto gift = ParseIntentData(c.data);
    // Past this line both optionals are filled or both are empty, so testing gift below covers
    // c.gift as well.
    ASSERT_EQ(gift.has_value(), c.gift.has_value()) << c.data;
    if (gift) {
      EXPECT_EQ(gift->word, c.gift->first) << c.data;
      EXPECT_EQ(gift->amount, c.gift->second) << c.data;
    }
  }
}

}  // namespace
}  // namespace brisolia::testing
