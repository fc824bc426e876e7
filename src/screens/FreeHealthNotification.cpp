/*
 * Schedules a reminder that carries a health gift and pays the gift when the game is launched from
 * it. Run schedules or postpones the reminder first, then looks for a launch; the id kept in
 * preferences links one session to the next. The gift travels as text, written by
 * CreateFreeHealthNotification and read back through ParseIntentData.
 */
#include "screens/FreeHealthNotification.h"

#include <charconv>

#include "account/AccountStore.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "screens/MenuHeader.h"

namespace brisolia {

// Splits at the first dot: "health.5" gives "health" and 5, while "health.5.1" leaves "5.1" as the
// number and fails on its second dot.
std::optional<IntentGift> ParseIntentData(std::string_view data) {
  const auto dot = data.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const auto word = data.substr(0, dot);
  const auto number = data.substr(dot + 1);
  for (char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
  if (number.empty()) return std::nullopt;
  // Digits only, because from_chars would accept a minus sign and let "health.-5" through as a
  // negative gift.
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  int amount = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), amount);
  // Digits too large for int make from_chars report an error instead of wrapping.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return IntentGift{std::string(word), amount};
}

void FreeHealthNotification::Run() {
  InitNotifications();
  HandleLaunch();
}

void FreeHealthNotification::HandleLaunch() {
  if (auto launch = engine().notifications().LastLaunch()) HandleNotificationLaunch(*launch);
}

Notification FreeHealthNotification::CreateFreeHealthNotification() {
  Notification n;
  n.title = "Get free 5 health";
  n.text = "The brisolia waiting for you";
  n.fireTime = engine().notifications().Now() + kDelaySeconds;
  n.intentData = "health.5";
  return n;
}

void FreeHealthNotification::InitNotificationChannel() {
  NotificationChannel channel;
  channel.id = kChannel;
  channel.name = "Default Channel";
  channel.description = "Main notifications";
  channel.importance = NotificationChannel::Importance::Low;
  channel.canBypassDnd = channel.canShowBadge = channel.enableLights = channel.enableVibration = false;
  channel.lockScreenVisibility = NotificationChannel::LockScreen::Private;
  engine().notifications().RegisterChannel(channel);
}

// The first run registers the channel before the Send that names it. Later runs move a still
// scheduled reminder to 48 hours from now: reopened after 10 hours, it fires at hour 58.
void FreeHealthNotification::InitNotifications() {
  auto& service = engine().notifications();
  auto& prefs = engine().preferences();
  const Notification notification = CreateFreeHealthNotification();
  const int id = prefs.GetInt(kKey, -1);
  if (id == -1) {
    InitNotificationChannel();
    prefs.SetInt(kKey, service.Send(notification, kChannel));
    return;
  }
  // Delivered or unknown: spent for good, nothing is scheduled again.
  if (service.Status(id) == NotificationStatus::Scheduled) service.Update(id, notification, kChannel);
}

void FreeHealthNotification::HandleNotificationLaunch(const NotificationLaunch& data) {
  try {
    engine().analytics().LogEvent("launch_by_notification");
  } catch (const std::exception& e) {
    Log::Warn("analytics: ", e.what());  // the gift does not depend on it
  }
  engine().notifications().Cancel(data.id);
  auto gift = ParseIntentData(data.notification.intentData);
  if (!gift) {
    Log::Warn("notification ", data.id, ": intent data '", data.notification.intentData,
              "' is not word.number; ignored");
    return;
  }
  if (gift->word != "health") return;
  // MenuHeader::AddHealth credits the account itself, so only one branch may run or the gift would
  // be paid twice.
  if (auto* header = MenuHeader::Singleton.get()) header->AddHealth(gift->amount);
  else AccountStore::Singleton().AddHealth(gift->amount);
}

}  // namespace brisolia
