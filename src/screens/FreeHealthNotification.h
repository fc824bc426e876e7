#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/NotificationService.h"

namespace brisolia {

/// A gift named by a notification's intent data: word "." decimal number.
struct IntentGift {
  std::string word;
  int amount = 0;
};

/// Reads "word.number" (letters, a dot, decimal digits within int); anything else gives nullopt.
std::optional<IntentGift> ParseIntentData(std::string_view data);

/// The free-health notification on the menu object: keeps one notification pending 48 hours
/// ahead, and pays its 5 health when the game is opened from it. Menu::Start calls Run.
class FreeHealthNotification : public Component {
 public:
  static constexpr const char* kKey = "lastNotificationId";
  static constexpr const char* kChannel = "main";
  static constexpr int64_t kDelaySeconds = 48 * 3600;

  /// InitNotifications, then the launch, if the game was opened from a notification.
  void Run();
  /// Pays the launch notification, if there is one not yet handled (also while the game runs).
  void HandleLaunch();

  void InitNotifications();
  void InitNotificationChannel();
  Notification CreateFreeHealthNotification();
  void HandleNotificationLaunch(const NotificationLaunch& data);
};

}  // namespace brisolia
