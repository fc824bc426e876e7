/*
 * Keeps channels and notifications in one JSON file that separate processes can share. Operations
 * that change something go through Modify, which holds the lock while it reads, edits and, if the
 * edit asks for it, writes; queries take the same lock and read. Nothing from the file is cached
 * between calls, so a change made by another process shows up in the next one. A notification is
 * stored as scheduled until DeliverDue finds its fire time reached and marks it delivered. Read
 * may move a corrupt file aside, so queries need the lock as well.
 */
#include "backends/local/FileNotificationService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/FileLock.h"
#include "platform/Log.h"

namespace brisolia {

namespace {

using nlohmann::json;

// These exact words are stored in the file, and Parse refuses any other status, so renaming one
// would make existing files count as corrupt.
constexpr const char* kScheduled = "scheduled";
constexpr const char* kDelivered = "delivered";

// Must stay in step with ImportanceFrom, which maps the words back. An enum value without its own
// case is saved as "default" and comes back as Default.
const char* ImportanceName(NotificationChannel::Importance i) {
  switch (i) {
    case NotificationChannel::Importance::Low: return "low";
    case NotificationChannel::Importance::High: return "high";
    default: return "default";
  }
}

// An unknown word becomes Default instead of throwing, so one odd channel does not cost the whole
// file.
NotificationChannel::Importance ImportanceFrom(const std::string& s) {
  if (s == "low") return NotificationChannel::Importance::Low;
  if (s == "high") return NotificationChannel::Importance::High;
  return NotificationChannel::Importance::Default;
}

const char* LockScreenName(NotificationChannel::LockScreen v) {
  switch (v) {
    case NotificationChannel::LockScreen::Public: return "public";
    case NotificationChannel::LockScreen::Secret: return "secret";
    default: return "private";
  }
}

// Falls back to Private, matching the word LockScreenName writes for a value that is neither
// Public nor Secret.
NotificationChannel::LockScreen LockScreenFrom(const std::string& s) {
  if (s == "public") return NotificationChannel::LockScreen::Public;
  if (s == "secret") return NotificationChannel::LockScreen::Secret;
  return NotificationChannel::LockScreen::Private;
}

/// A JSON integer within low..high; anything else throws, naming `what`.
int64_t Integer(const json& value, const char* what, int64_t low, int64_t high) {
  bool fits = false;
  int64_t out = 0;
  // Unsigned numbers are tested first because is_number_integer is true for them too, and reading
  // one above INT64_MAX as int64_t would change its value. 9223372036854775808 leaves `fits` false
  // and is refused below.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    fits = u <= static_cast<uint64_t>(INT64_MAX);
    out = fits ? static_cast<int64_t>(u) : 0;
  } else if (value.is_number_integer()) {
    out = value.get<int64_t>();
    fits = true;
  }
  // Strings and floats arrive here with `fits` still false, so 5.0 is refused although its value
  // is whole.
  if (!fits || out < low || out > high)
    throw std::runtime_error(std::string("\"") + what + "\" is " + value.dump() + ", not an integer from " +
                             std::to_string(low) + " to " + std::to_string(high));
  return out;
}

// One write may accept only part of the text, so the loop moves on by the number of bytes taken
// until none are left. Empty text succeeds without a write.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // A signal interrupted the call before any byte was taken, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileNotificationService::FileNotificationService(std::string path, std::optional<int> launchId, Clock clock)
    : path_(std::move(path)), launchId_(launchId), clock_(std::move(clock)) {}

// Fire times are compared with this value, so an injected clock must count in the same unit and
// from the same epoch as the stored times.
int64_t FileNotificationService::Now() {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Call it with the lock held, since it may rename the file. Modify, Status, Channels and
// LastLaunch all take the lock first.
FileNotificationService::Data FileNotificationService::Read() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return Data{};  // no file yet: nothing kept
  std::stringstream buffer;
  buffer << in.rdbuf();
  in.close();
  try {
    return Parse(buffer.str());
  } catch (const std::exception& e) {
    // Keep the broken file for inspection and go on with none kept.
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    // With an error code, exists and rename report trouble here instead of throwing out of the
    // handler. An error in exists also yields false, which ends the search for a free name.
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)  // an earlier one of the same second stays
      aside = path_ + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    std::filesystem::rename(path_, aside, ec);
    Log::Error("notifications: ", path_, " is unreadable (", e.what(), "); moved it to ", aside,
               ec ? " failed: " + ec.message() : std::string());
    return Data{};
  }
}

// Required keys are read with `at`, which throws when they are missing, and Read then sets the
// whole file aside. Optional channel fields use `value`, whose fallback covers only an absent key:
// a wrong type still throws.
FileNotificationService::Data FileNotificationService::Parse(const std::string& text) {
  Data data;
  json doc = json::parse(text);
  // Looked up first so that a file without the key is rejected. Its value is judged only after the
  // loop, when the highest id in use is known.
  const json& nextId = doc.at("nextId");
  for (const auto& c : doc.at("channels")) {
    NotificationChannel channel;
    channel.id = c.at("id").get<std::string>();
    channel.name = c.value("name", "");
    channel.description = c.value("description", "");
    channel.importance = ImportanceFrom(c.value("importance", "default"));
    channel.canBypassDnd = c.value("canBypassDnd", false);
    channel.canShowBadge = c.value("canShowBadge", false);
    channel.enableLights = c.value("enableLights", false);
    channel.enableVibration = c.value("enableVibration", false);
    channel.lockScreenVisibility = LockScreenFrom(c.value("lockScreenVisibility", "private"));
    data.channels.push_back(channel);
  }
  int highest = 0;
  for (const auto& n : doc.at("notifications")) {
    Stored s;
    // The range makes the cast to int lossless and keeps ids positive, as TakeId does.
    s.id = static_cast<int>(Integer(n.at("id"), "id", 1, INT_MAX));
    s.channel = n.at("channel").get<std::string>();
    s.notification.title = n.at("title").get<std::string>();
    s.notification.text = n.at("text").get<std::string>();
    s.notification.fireTime = Integer(n.at("fireTime"), "fireTime", INT64_MIN, INT64_MAX);
    s.notification.intentData = n.at("intentData").get<std::string>();
    s.status = n.at("status").get<std::string>();
    if (s.status != kScheduled && s.status != kDelivered) throw std::runtime_error("unknown status " + s.status);
    highest = std::max(highest, s.id);
    data.notifications.push_back(s);
  }
  // A counter that cannot give a fresh id is rebuilt from the ids in use; the notifications stay.
  try {
    data.nextId = static_cast<int>(Integer(nextId, "nextId", 1, INT_MAX));
  } catch (const std::runtime_error& e) {
    // With ids 3 and 7 in use and a stored counter of 0, counting goes on from 8; with no
    // notifications it starts at 1. If INT_MAX is in use it also starts at 1, and TakeId steps
    // over the ids still taken.
    data.nextId = highest < INT_MAX ? highest + 1 : 1;
    Log::Warn("notifications: ", e.what(), "; counting on from ", data.nextId);
  }
  return data;
}

// Starts at the counter and steps past ids still in the list. With a counter of 4 and ids 4 and 5
// in use, it returns 6 and leaves the counter at 7. The id is not reserved until the caller adds a
// notification with it to the same data.
int FileNotificationService::TakeId(Data& data) {
  const auto used = [&](int id) {
    return std::any_of(data.notifications.begin(), data.notifications.end(),
                       [id](const Stored& s) { return s.id == id; });
  };
  // Parse keeps the counter at 1 or more, but this method is public and may get data built
  // elsewhere.
  int id = data.nextId >= 1 ? data.nextId : 1;
  while (used(id)) id = id == INT_MAX ? 1 : id + 1;  // ends: far fewer notifications than ids
  if (id == INT_MAX) Log::Warn("notifications: ids reached ", INT_MAX, "; the next one starts again from 1");
  // Compared before adding, because INT_MAX + 1 would overflow a signed int.
  data.nextId = id == INT_MAX ? 1 : id + 1;
  return id;
}

// Returns false when a step fails; the file at `path_` then keeps its former contents, because
// only the final rename touches it.
bool FileNotificationService::Write(const Data& data) {
  json doc;
  doc["nextId"] = data.nextId;
  doc["channels"] = json::array();
  for (const auto& c : data.channels) {
    doc["channels"].push_back({{"id", c.id},
                               {"name", c.name},
                               {"description", c.description},
                               {"importance", ImportanceName(c.importance)},
                               {"canBypassDnd", c.canBypassDnd},
                               {"canShowBadge", c.canShowBadge},
                               {"enableLights", c.enableLights},
                               {"enableVibration", c.enableVibration},
                               {"lockScreenVisibility", LockScreenName(c.lockScreenVisibility)}});
  }
  doc["notifications"] = json::array();
  for (const auto& s : data.notifications) {
    doc["notifications"].push_back({{"id", s.id},
                                    {"channel", s.channel},
                                    {"title", s.notification.title},
                                    {"text", s.notification.text},
                                    {"fireTime", s.notification.fireTime},
                                    {"intentData", s.notification.intentData},
                                    {"status", s.status}});
  }
  // Temp file and rename: a reader sees the old file or the new one, never half of one.
  const std::string temp = path_ + ".tmp." + std::to_string(::getpid());
  // The process id keeps two processes from sharing a temp file, and O_TRUNC clears one left
  // behind earlier. It lies beside the target because rename replaces a file atomically only
  // within one file system.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The data is flushed to disk before the rename, so that after a crash the final name does not
  // point at contents that were never stored.
  bool ok = fd >= 0 && WriteAll(fd, doc.dump(2) + "\n") && ::fsync(fd) == 0;
  // `close` stands on the left so that it runs even after a failed write; the other way round, the
  // short circuit would leak the descriptor.
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Log::Warn("notifications: cannot write ", path_, ": ", std::strerror(errno));
    ::unlink(temp.c_str());
  }
  return ok;
}

// The lock covers reading, changing and writing as one step, so a change made by another process
// in between cannot be overwritten. It uses a file of its own because Write replaces the data
// file, and a lock on the replaced one would not cover its successor.
void FileNotificationService::Modify(const std::function<bool(Data&)>& change) {
  FileLock lock(path_ + ".lock");
  Data data = Read();
  if (change(data)) Write(data);
}

// Registering a known id replaces the whole entry in its old position, which keeps channel ids
// unique.
void FileNotificationService::RegisterChannel(const NotificationChannel& channel) {
  Modify([&](Data& d) {
    for (auto& c : d.channels)
      if (c.id == channel.id) {
        c = channel;
        return true;
      }
    d.channels.push_back(channel);
    return true;
  });
}

std::vector<NotificationChannel> FileNotificationService::Channels() {
  FileLock lock(path_ + ".lock");
  return Read().channels;
}

// The id leaves the lambda through the captured variable, as the return value only tells Modify
// whether to write. A fire time already in the past is stored as scheduled too, and the next
// DeliverDue picks it up.
int FileNotificationService::Send(const Notification& notification, const std::string& channel) {
  int id = 0;
  Modify([&](Data& d) {
    id = TakeId(d);
    d.notifications.push_back({id, channel, notification, kScheduled});
    return true;
  });
  return id;
}

NotificationStatus FileNotificationService::Status(int id) {
  FileLock lock(path_ + ".lock");
  const int64_t now = Now();
  for (const auto& s : Read().notifications) {
    if (s.id != id) continue;
    // The stored status changes only when DeliverDue runs, so the clock decides as well: a fire
    // time of 100 counts as delivered from second 100 on.
    if (s.status == kDelivered || s.notification.fireTime <= now) return NotificationStatus::Delivered;
    return NotificationStatus::Scheduled;
  }
  return NotificationStatus::Unknown;
}

void FileNotificationService::Update(int id, const Notification& notification, const std::string& channel) {
  Modify([&](Data& d) {
    for (auto& s : d.notifications)
      if (s.id == id) {
        // Going back to scheduled means that a notification already delivered fires again at its
        // new time, under the same id.
        s = {id, channel, notification, kScheduled};
        return true;
      }
    Log::Warn("notifications: no notification ", id, " to update");
    return false;
  });
}

void FileNotificationService::Cancel(int id) {
  Modify([&](Data& d) {
    auto before = d.notifications.size();
    std::erase_if(d.notifications, [id](const Stored& s) { return s.id == id; });
    // An unknown id leaves the size unchanged, so the file is not rewritten.
    return d.notifications.size() != before;
  });
}

std::optional<NotificationLaunch> FileNotificationService::LastLaunch() {
  if (!launchId_ || launchHandedOut_) return std::nullopt;
  // Set before the lookup, so a launch that is refused is used up too: a later call returns
  // nothing even if the notification has fallen due by then. Only SetLaunch makes a launch
  // available again.
  launchHandedOut_ = true;
  FileLock lock(path_ + ".lock");
  const int64_t now = Now();
  for (const auto& s : Read().notifications) {
    if (s.id != *launchId_) continue;
    // Only a notification that has fired can have opened the game.
    if (s.status != kDelivered && s.notification.fireTime > now) break;
    return NotificationLaunch{s.id, s.channel, s.notification};
  }
  Log::Warn("notifications: started from notification ", *launchId_, ", which has not been delivered; ignored");
  return std::nullopt;
}

// The notifier runs while the lock is held, so that two deliverers sharing the file do not both
// show the same notification. A slow notifier therefore holds the lock longer.
int FileNotificationService::DeliverDue(const Notifier& notifier) {
  int due = 0;
  Modify([&](Data& d) {
    const int64_t now = Now();
    for (auto& s : d.notifications) {
      if (s.status != kScheduled || s.notification.fireTime > now) continue;
      ++due;
      // An empty notifier counts as a failure to show, and is tested first because calling an
      // empty std::function throws.
      if (!notifier || !notifier(s.id, s.notification.title, s.notification.text))
        Log::Warn("notifications: could not show notification ", s.id, " (", s.notification.title, ")");
      // Marked either way: the moment has passed, and a retry would only nag.
      s.status = kDelivered;
    }
    // When nothing was due no entry has changed, and the file is left alone.
    return due > 0;
  });
  return due;
}

}  // namespace brisolia
