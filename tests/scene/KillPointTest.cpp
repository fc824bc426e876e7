// The game killed at every write it makes to its preferences file: after each kill the file must
// hold a state the game passed through between two player actions, never half of one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/FreeHealth.h"
#include "platform/SqlitePreferenceStore.h"
#include "screens/Flow.h"
#include "support/FaultVfs.h"

namespace brisolia::testing {
namespace {

using Values = std::map<std::string, int>;

/// Keeps a copy of what each write leaves in the file, and which player action made it.
class RecordingStore : public SqlitePreferenceStore {
 public:
  using SqlitePreferenceStore::SqlitePreferenceStore;
  int action = 0;
  Values stored;
  std::vector<std::pair<int, Values>> states;

 protected:
  bool Persist(const std::vector<Row>& rows) override {
    const bool ok = SqlitePreferenceStore::Persist(rows);
    if (ok) {
      for (const auto& [key, value] : rows) stored[key] = value;
      states.emplace_back(action, stored);
    }
    return ok;
  }
};

Values ReadFile(const std::string& path) {
  Values values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) == SQLITE_OK) {
      while (sqlite3_step(select) == SQLITE_ROW)
        values[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = sqlite3_column_int(select, 1);
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return values;
}

std::string Describe(const Values& values) {
  std::string out;
  for (const auto& [key, value] : values) out += key + "=" + std::to_string(value) + " ";
  return out;
}

/// A player's session of store operations; `done(i)` is called when action i has returned.
void Play(const std::string& path, RecordingStore* recorder, const std::function<void(int)>& done) {
  std::shared_ptr<SqlitePreferenceStore> store =
      recorder ? std::shared_ptr<SqlitePreferenceStore>(std::shared_ptr<void>{}, recorder)
               : std::make_shared<SqlitePreferenceStore>(path);
  GameHarness::Options options;
  options.store = store;
  options.ads = std::make_shared<FakeAdService>();
  auto game = std::make_unique<GameHarness>(options);
  auto& g = *game;
  auto state = [] { return State::Singleton.get(); };
  const std::vector<std::function<void()>> actions = {
      [&] { g.Advance(0.1); },  // the menu starts: the notification is scheduled
      [&] {  // a level starts: one health
        g.Click("startButton");
        g.Advance(2.0);
      },
      [&] {  // a win: the next level and its gold
        state()->AddRevenue(31.2f);
        for (auto& target : state()->targets())
          while (target->count > 0) state()->RemoveTarget(target->value);
        g.Advance(1.0);
      },
      [&] { g.Click("restartButton"); },  // replaying it: the gold and the level back
      [&] {  // a loss: its count
        g.Advance(0.5);
        while (state()->moves() > 0) state()->SubMove();
        g.Advance(0.9);
        g.Click("closeButton");
        g.Advance(0.9);
      },
      [&] {  // back in the menu, a bomb bought
        g.Click("menuButton");
        g.Advance(1.0);
        g.Click("shopButton");
        g.Advance(0.3);
        g.Click("bombItem/buyButton");
      },
      [&] { g.Click("healthItem/buyButton"); },  // a health bought
      [&] {  // the hourly free health claimed
        auto* health = g.engine().Find("freeHealth")->GetComponent<FreeHealth>();
        health->currentTime = 1'700'000'000;
        health->leftTime = 0;
        health->GetHealth();
      },
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    if (recorder) recorder->action = static_cast<int>(i);
    actions[i]();
    done(static_cast<int>(i));
  }
  game.reset();
  store.reset();  // closing folds the log into the file: writes too
}

}  // namespace

TEST(KillPointTest, Issue15_EveryStoreOperationIsWholeOrAbsentAtEveryKillPoint) {
  const auto dir = std::filesystem::temp_directory_path() / ("brisolia-kill-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "preferences.db").string();

  // The session once, whole: every state the file passes through, and every write it takes.
  FaultVfs::Install();
  std::vector<std::pair<int, Values>> states;
  int actions = 0;
  {
    auto recorder = std::make_unique<RecordingStore>(path);
    Play(path, recorder.get(), [&actions](int i) { actions = i + 1; });
    states = recorder->states;
  }
  const int points = FaultVfs::Operations();
  const Values finalState = ReadFile(path);
  ASSERT_GT(points, 10);
  // Allowed after a kill: any state while the menu starts (its writes are of one value each), and
  // the state at the end of each later action; and no earlier than the last action acknowledged.
  std::vector<std::pair<int, Values>> allowed = {{-1, Values{}}};
  for (size_t i = 0; i < states.size(); ++i) {
    const bool lastOfAction = i + 1 == states.size() || states[i + 1].first != states[i].first;
    if (states[i].first == 0 || lastOfAction) allowed.push_back(states[i]);
  }
  for (int a = 1; a < actions; ++a) {
    int writes = 0;
    for (auto& s : states) writes += s.first == a;
    EXPECT_LE(writes, 1) << "action " << a << " wrote " << writes << " times";
  }

  int torn = 0, lost = 0;
  for (int point = 1; point <= points; ++point) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(acks[0]);
      FaultVfs::Install([point](int n, const std::string&, FaultVfs::Op) {
        if (n == point) _exit(0);  // as a kill: nothing more reaches the file
        return SQLITE_OK;
      });
      Play(path, nullptr, [&](int i) {
        if (write(acks[1], &i, sizeof i) != sizeof i) _exit(3);
      });
      _exit(4);  // never reached: the last point is the last write
    }
    close(acks[1]);
    int acked = -1, i;
    while (read(acks[0], &i, sizeof i) == sizeof i) acked = i;
    close(acks[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kill point " << point;
    const Values found = ReadFile(path);
    bool whole = false, kept = false;
    for (auto& [action, values] : allowed)
      if (values == found) {
        whole = true;
        kept |= action >= acked;
      }
    if (!whole) {
      ++torn;
      ADD_FAILURE() << "kill point " << point << " of " << points << ": torn state " << Describe(found);
    } else if (!kept) {
      ++lost;
      ADD_FAILURE() << "kill point " << point << ": action " << acked << " returned but is lost";
    }
  }
  std::filesystem::remove_all(dir);
  std::cout << "[ kill points ] " << points << " points, " << torn << " torn, " << lost << " lost; final state "
            << Describe(finalState) << std::endl;
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(lost, 0);
}

}  // namespace brisolia::testing
