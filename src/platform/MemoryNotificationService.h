/*
 * Stores notifications in a map by id and delivers none of them. An entry stays Scheduled even
 * once now passes its fireTime; the code using it sets the clock, the launch and any other status
 * through the public fields.
 */
#pragma once
#include <map>
#include <vector>

#include "platform/NotificationService.h"

namespace brisolia {

/// Notifications kept in memory, with a settable clock and launch: the fake for tests
/// and the default when none is configured.
class MemoryNotificationService : public NotificationService {
 public:
  struct Entry {
    Notification notification;
    std::string channel;
    NotificationStatus status = NotificationStatus::Scheduled;
  };
  void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int Send(const Notification& n, const std::string& channel) override {
    // Ids count up from 1 and Cancel does not free them: send, cancel, send gives 1, then 2.
    int id = nextId++;
    entries[id] = {n, channel, NotificationStatus::Scheduled};
    return id;
  }
  NotificationStatus Status(int id) override {
    auto it = entries.find(id);
    return it == entries.end() ? NotificationStatus::Unknown : it->second.status;
  }
  void Update(int id, const Notification& n, const std::string& channel) override {
    // Replaces the whole entry, so its status returns to Scheduled; an id not in the map is added.
    entries[id] = {n, channel, NotificationStatus::Scheduled};
  }
  void Cancel(int id) override { entries.erase(id); }
  std::optional<NotificationLaunch> LastLaunch() override { return launch; }
  int64_t Now() override { return now; }

  std::vector<NotificationChannel> channels;
  std::map<int, Entry> entries;
  std::optional<NotificationLaunch> launch;
  int64_t now = 1'800'000'000;
  int nextId = 1;
};

}  // namespace brisolia
