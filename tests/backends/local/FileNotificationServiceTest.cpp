/*
 * Checks that FileNotificationService keeps channels and notifications in a JSON file, delivers
 * them when due and copes with damaged contents. Each test has a folder of its own and a clock it
 * moves by hand through `now`. Building a second service on the same path stands for the next run
 * of the program, so whatever it knows must have come from the file.
 */
#include "backends/local/FileNotificationService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace brisolia {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kNow = 1'800'000'000;

Notification Gift(int64_t fireTime) {
  return {"Get free 5 health", "The brisolia waiting for you", fireTime, "health.5"};
}

class FileNotificationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run in parallel out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("brisolia-notify-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "notifications.json").string();
  }
  void TearDown() override {
    // The observers capture local variables of a test by reference, so none may stay set once the
    // test has ended.
    Log::SetObserver(nullptr);
    fs::remove_all(dir);
  }
  FileNotificationService Service(std::optional<int> launch = std::nullopt) {
    // The clock reads `now` at every call, so a test can move the time of a service that already
    // exists.
    return FileNotificationService(path, launch, [this] { return now; });
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  std::string path;
  int64_t now = kNow;
};

TEST_F(FileNotificationServiceTest, KeepsChannelsAndNotificationsAcrossInstances) {
  int id = 0;
  {
    auto s = Service();
    NotificationChannel channel{"main", "Default Channel", "Main notifications", NotificationChannel::Importance::Low};
    s.RegisterChannel(channel);
    s.RegisterChannel(channel);  // registering again replaces
    id = s.Send(Gift(kNow + 100), "main");
    EXPECT_EQ(s.Send(Gift(kNow + 200), "main"), id + 1);
  }
  auto s = Service();
  auto channels = s.Channels();
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].name, "Default Channel");
  EXPECT_EQ(channels[0].importance, NotificationChannel::Importance::Low);
  EXPECT_EQ(channels[0].lockScreenVisibility, NotificationChannel::LockScreen::Private);
  EXPECT_EQ(s.Status(id), NotificationStatus::Scheduled);
  EXPECT_EQ(s.Status(id + 7), NotificationStatus::Unknown);

  // Update moves the time under the same id. The limit is inclusive: at 4999 it is still
  // scheduled, at 5000 delivered, without any call of DeliverDue.
  s.Update(id, Gift(kNow + 5000), "main");
  now = kNow + 4999;
  EXPECT_EQ(s.Status(id), NotificationStatus::Scheduled);
  now = kNow + 5000;
  EXPECT_EQ(s.Status(id), NotificationStatus::Delivered);  // its moment has come
  s.Cancel(id);
  EXPECT_EQ(s.Status(id), NotificationStatus::Unknown);
  // Canceling the first notification left the second in the file; its time, kNow + 200, has passed
  // by now.
  EXPECT_EQ(Service().Status(id + 1), NotificationStatus::Delivered);
}

TEST_F(FileNotificationServiceTest, DeliverShowsOnlyDueOnesOnceAndMarksThem) {
  auto s = Service();
  const int due = s.Send(Gift(kNow - 1), "main");
  const int later = s.Send(Gift(kNow + 3600), "main");
  std::vector<std::pair<std::string, std::string>> shown;
  auto notifier = [&](int, const std::string& title, const std::string& text) {
    shown.emplace_back(title, text);
    return true;
  };
  EXPECT_EQ(s.DeliverDue(notifier), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Get free 5 health");
  EXPECT_EQ(shown[0].second, "The brisolia waiting for you");
  EXPECT_EQ(s.DeliverDue(notifier), 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(s.Status(due), NotificationStatus::Delivered);
  EXPECT_EQ(s.Status(later), NotificationStatus::Scheduled);

  // A notifier that cannot show still spends it: the moment has passed.
  now = kNow + 3600;
  // The result counts the notifications that were spent, not those shown: 1 here, although the
  // notifier returned false.
  EXPECT_EQ(s.DeliverDue([](int, const std::string&, const std::string&) { return false; }), 1);
  EXPECT_EQ(s.DeliverDue(notifier), 0);
}

TEST_F(FileNotificationServiceTest, LaunchOnlyFromADeliveredNotificationAndOnlyOnce) {
  int fired = 0, pending = 0;
  {
    auto s = Service();
    fired = s.Send(Gift(kNow - 10), "main");
    pending = s.Send(Gift(kNow + 3600), "main");
    s.DeliverDue([](int, const std::string&, const std::string&) { return true; });
  }
  auto fromFired = Service(fired);
  auto launch = fromFired.LastLaunch();
  ASSERT_TRUE(launch.has_value());
  EXPECT_EQ(launch->id, fired);
  EXPECT_EQ(launch->channel, "main");
  EXPECT_EQ(launch->notification.intentData, "health.5");
  // The first call used the launch up, so one tap cannot be handled twice.
  EXPECT_FALSE(fromFired.LastLaunch().has_value());

  EXPECT_FALSE(Service(pending).LastLaunch().has_value());  // not shown yet: cannot have opened the game
  EXPECT_FALSE(Service(999).LastLaunch().has_value());
  EXPECT_FALSE(Service().LastLaunch().has_value());
}

TEST_F(FileNotificationServiceTest, CorruptFileIsMovedAsideAndLogged) {
  // Four kinds of damage: text that does not parse, an array in place of the object, an id of the
  // wrong type, and a status that does not exist.
  const char* broken[] = {
      "{not json", "[]", R"({"nextId":1,"channels":[],"notifications":[{"id":"x"}]})",
      R"({"nextId":1,"channels":[],"notifications":[{"id":1,"channel":"main","title":"t","text":"t","fireTime":1,"intentData":"health.5","status":"lost"}]})"};
  for (const char* content : broken) {
    SCOPED_TRACE(content);
    // Emptied for each round, or the files set aside earlier would be counted again.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(path) << content;
    int errors = 0;
    Log::SetObserver([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });

    auto s = Service();
    EXPECT_EQ(s.Status(1), NotificationStatus::Unknown);
    EXPECT_EQ(errors, 1);
    // After the damage the service must still work, starting from an empty list.
    const int id = s.Send(Gift(kNow + 10), "main");
    EXPECT_EQ(s.Status(id), NotificationStatus::Scheduled);

    int aside = 0;
    for (auto& name : Files())
      if (name.rfind("notifications.json.corrupt-", 0) == 0) {
        ++aside;
        std::ifstream in(dir / name);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), content);  // kept as it was, for inspection
      }
    EXPECT_EQ(aside, 1);
    Log::SetObserver(nullptr);
  }
}

TEST_F(FileNotificationServiceTest, ACounterOutOfRangeNeverGivesABadOrTakenId) {
  // It fires at 1900000000, later than kNow, so it must still be scheduled at the end.
  const char* kept =
      R"({"id":1,"channel":"main","title":"t","text":"t","fireTime":1900000000,"intentData":"health.5","status":"scheduled"})";
  // 2147483647 is the largest int, so counting on from there would overflow. 4294967297 is 2^32 +
  // 1 and would become 1 if cut to 32 bits, the very id that is taken, as the plain "1" is too.
  // The rest are zero, negative, not an integer or not a number.
  for (const char* nextId : {"2147483647", "2147483646", "4294967297", "0", "-5", "1", "1.5e300", "\"7\""}) {
    SCOPED_TRACE(nextId);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(path) << R"({"nextId":)" << nextId << R"(,"channels":[],"notifications":[)" << kept << "]}";
    int errors = 0;
    Log::SetObserver([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });

    auto s = Service();
    // Starts with the id already in the file, so that giving it out again shows up as a duplicate.
    std::vector<int> ids{1};
    for (int i = 0; i < 3; ++i) ids.push_back(s.Send(Gift(kNow + 10), "main"));
    std::sort(ids.begin(), ids.end());
    // After sorting, equal ids stand side by side and the smallest is in front, so these two
    // checks cover all four ids.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id given twice";
    EXPECT_GT(ids.front(), 0);
    for (int id : ids) EXPECT_EQ(s.Status(id), NotificationStatus::Scheduled) << id;
    EXPECT_EQ(errors, 0) << "the notifications are kept, not moved aside";
    Log::SetObserver(nullptr);
  }
}

TEST_F(FileNotificationServiceTest, WritesLeaveOneWholeFileAndNoTemporaries) {
  auto s = Service();
  for (int i = 0; i < 20; ++i) s.Send(Gift(kNow + i), "main");
  for (auto& name : Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  std::ifstream in(path);
  auto doc = nlohmann::json::parse(in);
  EXPECT_EQ(doc["notifications"].size(), 20u);
  // The 20 notifications took ids 1 to 20, so the stored counter is the next free one.
  EXPECT_EQ(doc["nextId"], 21);
}

}  // namespace
}  // namespace brisolia
