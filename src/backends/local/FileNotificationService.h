#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationService.h"

namespace brisolia {

/// Local notifications kept in a JSON file of the data folder. Every operation reads the file
/// afresh under a lock and writes it back atomically, so the game and the deliverer
/// (`brisolia --deliver-notifications`) can share it. A corrupt file is moved aside and logged.
class FileNotificationService : public NotificationService {
 public:
  using Clock = std::function<int64_t()>;
  /// Shows one notification; false when it could not be shown.
  using Notifier = std::function<bool(int id, const std::string& title, const std::string& text)>;

  /// `launchId`: the notification the game was opened from (`--notification ID`).
  explicit FileNotificationService(std::string path, std::optional<int> launchId = std::nullopt, Clock clock = nullptr);

  void RegisterChannel(const NotificationChannel& channel) override;
  int Send(const Notification& notification, const std::string& channel) override;
  /// A scheduled notification whose fire time has passed counts as delivered.
  NotificationStatus Status(int id) override;
  void Update(int id, const Notification& notification, const std::string& channel) override;
  void Cancel(int id) override;
  /// The launch notification, once per process, and only when it has been delivered:
  /// a pending or unknown id opens nothing.
  std::optional<NotificationLaunch> LastLaunch() override;
  /// Opened from notification `id` again while running (a later start handed it over):
  /// the next LastLaunch answers it.
  void SetLaunch(int id) {
    launchId_ = id;
    launchHandedOut_ = false;
  }
  int64_t Now() override;

  /// Shows every due notification and marks it delivered. Returns how many were due.
  int DeliverDue(const Notifier& notifier);

  const std::string& path() const { return path_; }
  std::vector<NotificationChannel> Channels();

  struct Stored {
    int id = 0;
    std::string channel;
    Notification notification;
    std::string status;  // "scheduled" or "delivered"
  };
  struct Data {
    int nextId = 1;
    std::vector<NotificationChannel> channels;
    std::vector<Stored> notifications;
  };
  /// The file's contents; throws when they are not a notifications file. A counter that cannot
  /// give a fresh id is rebuilt from the ids in use, with a log line.
  static Data Parse(const std::string& text);
  /// A fresh positive id, never one in use; the counter starts again from 1 after INT_MAX.
  static int TakeId(Data& data);

 private:
  /// Runs `change` on the file's contents under the lock; writes back when it returns true.
  void Modify(const std::function<bool(Data&)>& change);
  Data Read();
  bool Write(const Data& data);

  std::string path_;
  std::optional<int> launchId_;
  bool launchHandedOut_ = false;
  Clock clock_;
};

}  // namespace brisolia
