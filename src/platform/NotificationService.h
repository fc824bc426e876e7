#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace brisolia {

struct NotificationChannel {
  std::string id, name, description;
  enum class Importance { Low, Default, High } importance = Importance::Default;
  bool canBypassDnd = false, canShowBadge = false, enableLights = false, enableVibration = false;
  enum class LockScreen { Public, Private, Secret } lockScreenVisibility = LockScreen::Private;
};

struct Notification {
  std::string title, text;
  int64_t fireTime = 0;  ///< seconds since the Unix epoch, device clock
  std::string intentData;
};

enum class NotificationStatus { Unknown, Scheduled, Delivered };

/// What the game was opened from.
struct NotificationLaunch {
  int id = 0;
  std::string channel;
  Notification notification;
};

/// Local notifications: channels, scheduled notifications by id, the launch data.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  virtual int Send(const Notification& notification, const std::string& channel) = 0;
  virtual NotificationStatus Status(int id) = 0;
  virtual void Update(int id, const Notification& notification, const std::string& channel) = 0;
  virtual void Cancel(int id) = 0;
  virtual std::optional<NotificationLaunch> LastLaunch() = 0;
  /// The device's clock, seconds since the Unix epoch.
  virtual int64_t Now() = 0;
};

}  // namespace brisolia
