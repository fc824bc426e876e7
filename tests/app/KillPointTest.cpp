// The game killed at every write it makes to its preferences file: after each kill the file must
// hold a state the game passed through between two player actions, never half of one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/FreeHealth.h"
#include "backends/local/SqlitePreferenceStore.h"
#include "screens/Flow.h"
#include "support/FaultVfs.h"

namespace brisolia::testing {
namespace {

using Values = std::map<std::string, int>;

/// The file the session starts from: a player at the last level, so that the session ends in a reset.
const Values kStart = {{"level", 719}};

/// The game's store; `rowByRow` writes each value as its own transaction, as the store once did,
/// and `record` keeps what each write leaves in the file, with the player action that made it.
class SessionStore : public SqlitePreferenceStore {
 public:
  SessionStore(const std::string& path, bool rowByRow, bool record)
      : SqlitePreferenceStore(path), rowByRow_(rowByRow), record_(record) {}
  int action = 0;
  Values stored = kStart;
  std::vector<std::pair<int, Values>> states;

 protected:
  bool Persist(const std::vector<Row>& rows) override {
    if (!rowByRow_) return Write(rows);
    for (const auto& row : rows)
      if (!Write({row})) return false;
    return true;
  }

 private:
  bool Write(const std::vector<Row>& rows) {
    const bool ok = SqlitePreferenceStore::Persist(rows);
    if (ok && record_) {
      for (const auto& [key, value] : rows) stored[key] = value;
      states.emplace_back(action, stored);
    }
    return ok;
  }
  bool rowByRow_, record_;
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

/// A fresh data folder holding the starting file.
void Seed(const std::filesystem::path& dir, const std::string& path) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SqlitePreferenceStore store(path);
  for (const auto& [key, value] : kStart) store.SetInt(key, value);
}

/// A player's session of store operations; `done(i)` is called when action i has returned.
/// Returns the number of actions.
int Play(std::shared_ptr<SessionStore> store, const std::function<void(int)>& done) {
  GameHarness::Options options;
  options.store = store;
  options.ads = std::make_shared<FakeAdService>();
  options.allowErrors = true;  // a level at the end of the last pack logs one
  auto game = std::make_unique<GameHarness>(options);
  auto& g = *game;
  auto state = [] { return State::Singleton.get(); };
  auto click = [&g](const char* name) { EXPECT_TRUE(g.Click(name)) << name; };
  auto win = [&] {
    state()->AddRevenue(31.2f);
    for (auto& target : state()->targets())
      while (target->count > 0) state()->RemoveTarget(target->value);
    g.Advance(1.0);
  };
  const std::vector<std::function<void()>> actions = {
      [&] { g.Advance(0.1); },  // the menu starts: the notification is scheduled
      [&] {                     // a level starts: one health
        click("startButton");
        g.Advance(2.0);
      },
      win,                              // a win: the level-end payout, the next level and its gold
      [&] { click("restartButton"); },  // replaying it: the gold and the level back
      [&] {                             // a loss: its count
        g.Advance(0.5);
        while (state()->moves() > 0) state()->SubMove();
        g.Advance(0.9);
        click("closeButton");
        g.Advance(0.9);
      },
      [&] {  // back in the menu, a bomb bought
        click("menuButton");
        g.Advance(1.0);
        click("shopButton");
        g.Advance(0.3);
        click("bombItem/buyButton");
      },
      [&] { click("healthItem/buyButton"); },  // a health bought
      [&] {                                    // the hourly free health claimed
        auto* health = g.engine().Find("freeHealth")->GetComponent<FreeHealth>();
        health->currentTime = 1'700'000'000;
        health->leftTime = 0;
        health->GetHealth();
      },
      [&] {  // the last level again
        click("BoosterShop/modalWindow/closeButton");
        g.Advance(0.5);
        click("startButton");
        g.Advance(2.0);
      },
      win,   // won: no level is left
      [&] {  // to the menu, and all progress reset
        click("continueButton");
        g.Advance(1.5);
        click("resetButton");
        g.Advance(0.4);
        click("confirmButton");
      },
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    store->action = static_cast<int>(i);
    actions[i]();
    done(static_cast<int>(i));
  }
  game.reset();
  store.reset();  // closing folds the log into the file: writes too
  return static_cast<int>(actions.size());
}

struct KillRun {
  int points = 0, torn = 0, lost = 0;
  std::vector<std::string> faults;
};

/// The session once whole, then once per write of it, stopped there as by a kill.
KillRun KillAtEveryPoint(const std::string& name, bool rowByRow) {
  const auto dir = std::filesystem::temp_directory_path() / ("brisolia-kill-" + name + std::to_string(getpid()));
  const std::string path = (dir / "preferences.db").string();
  KillRun run;

  Seed(dir, path);
  FaultVfs::Install();
  std::vector<std::pair<int, Values>> states;
  {
    auto store = std::make_shared<SessionStore>(path, rowByRow, true);
    Play(store, [](int) {});
    states = store->states;
  }
  run.points = FaultVfs::Operations();
  EXPECT_GT(run.points, 10);
  // Allowed after a kill: the start, any state while the menu starts (its writes are of one value
  // each), and the state at the end of each later action; and no earlier than the last action acknowledged.
  std::vector<std::pair<int, Values>> allowed = {{-1, kStart}};
  for (size_t i = 0; i < states.size(); ++i) {
    const bool lastOfAction = i + 1 == states.size() || states[i + 1].first != states[i].first;
    if (states[i].first == 0 || lastOfAction) allowed.push_back(states[i]);
  }

  for (int point = 1; point <= run.points; ++point) {
    Seed(dir, path);
    int acks[2];
    if (pipe(acks) != 0) {
      ADD_FAILURE() << "pipe";
      break;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(acks[0]);
      FaultVfs::Install([point](int n, const std::string&, FaultVfs::Op) {
        if (n == point) _exit(0);  // as a kill: nothing more reaches the file
        return SQLITE_OK;
      });
      Play(std::make_shared<SessionStore>(path, rowByRow, false), [&](int i) {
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kill point " << point;
    const Values found = ReadFile(path);
    bool whole = false, kept = false;
    for (auto& [action, values] : allowed)
      if (values == found) {
        whole = true;
        kept |= action >= acked;
      }
    if (!whole) {
      ++run.torn;
      run.faults.push_back("kill point " + std::to_string(point) + ": torn state " + Describe(found));
    } else if (!kept) {
      ++run.lost;
      run.faults.push_back("kill point " + std::to_string(point) + ": action " + std::to_string(acked) +
                           " returned but is lost");
    }
  }
  std::filesystem::remove_all(dir);
  std::cout << "[ kill points ] " << name << ": " << run.points << " points, " << run.torn << " torn, " << run.lost
            << " lost" << std::endl;
  return run;
}

}  // namespace

TEST(KillPointTest, EveryStoreOperationIsWholeOrAbsentAtEveryKillPoint) {
  // Every operation after the menu's start is one write: a purchase, a payout, a reset, a claim.
  {
    const auto dir = std::filesystem::temp_directory_path() / ("brisolia-kill-count" + std::to_string(getpid()));
    const std::string path = (dir / "preferences.db").string();
    Seed(dir, path);
    auto store = std::make_shared<SessionStore>(path, false, true);
    const int actions = Play(store, [](int) {});
    for (int a = 1; a < actions; ++a) {
      int writes = 0;
      for (auto& s : store->states) writes += s.first == a;
      EXPECT_LE(writes, 1) << "action " << a << " wrote " << writes << " times";
    }
    EXPECT_EQ(store->states.back().second.at("level"), 0) << "the session ends in a reset";
    store.reset();
    std::filesystem::remove_all(dir);
  }
  const KillRun run = KillAtEveryPoint("batched", false);
  for (const auto& fault : run.faults) ADD_FAILURE() << fault;
  EXPECT_EQ(run.torn, 0);
  EXPECT_EQ(run.lost, 0);
}

TEST(KillPointTest, AStoreThatWritesRowByRowIsCaughtTorn) {
  // The same session on a store that writes each value alone, as the game once did: the kill
  // points find gold spent without the item, or a payout half made.
  const KillRun run = KillAtEveryPoint("row-by-row", true);
  EXPECT_GT(run.torn, 0);
  EXPECT_EQ(run.lost, 0);  // each row that returned is still there
}

}  // namespace brisolia::testing
