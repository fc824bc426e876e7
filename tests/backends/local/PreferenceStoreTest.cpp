/*
 * Tests the preference stores, SQLite on real files and the one in memory, and the path rules of
 * Assets. The SQLite tests prepare a file, open a store on it under some trouble (a killed
 * process, a full disk, a lock, a frozen folder, damaged content) and judge by the values read
 * back, often through a second store, and by the log. The fault layer and the log observer are
 * global, so the guard objects Faults and LogLines reset them at the end of their scope.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/local/SqlitePreferenceStore.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"
#include "support/FaultVfs.h"

using namespace brisolia;
using brisolia::testing::FaultVfs::Install;
using brisolia::testing::FaultVfs::Op;

namespace {
// The process id in the folder name keeps test processes that run at the same time apart.
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("brisolia-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

/// A folder of its own for one test, gone afterwards.
struct Folder {
  explicit Folder(const std::string& name) : path(TempPath(name)) {
    Unfreeze();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // An immutable folder cannot be emptied, so the flag has to be cleared before the removal.
    Unfreeze();
    std::filesystem::remove_all(path);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  /// Nothing in the folder can be made, renamed or removed, not even by root. False where unsupported.
  bool Freeze() { return frozen = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0; }
  void Unfreeze() {
    // If chattr fails, frozen stays true and the destructor tries again.
    if (frozen) frozen = std::system(("chattr -i '" + path + "'").c_str()) != 0;
  }
  bool HasEntryStartingWith(const std::string& prefix) const {
    for (auto& e : std::filesystem::directory_iterator(path))
      if (e.path().filename().string().starts_with(prefix)) return true;
    return false;
  }
  std::string path;
  bool frozen = false;
};

/// Runs SQL on a file outside the store (the sqlite3 command line would do the same).
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  // Closing the last connection also moves a write-ahead log into the main file, so a store opened
  // later finds the data there.
  sqlite3_close(db);
}

/// A preferences file as an earlier run leaves it: gold 5, in the rollback journal mode of older files
/// when `wal` is false.
void MakeStoredFile(const std::string& path, bool wal = true) {
  // SQLite records WAL mode in the file itself, so it outlasts this connection.
  Sql(path, std::string(wal ? "PRAGMA journal_mode=WAL;" : "PRAGMA journal_mode=DELETE;") +
                "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "INSERT INTO prefs VALUES('gold', 5);");
}

/// Collects the log lines of a test.
struct LogLines {
  LogLines() {
    // The observer keeps this object's address. A test creates LogLines before its store so that
    // messages from the store's constructor are caught too.
    Log::SetObserver([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { Log::SetObserver(nullptr); }
  bool Any(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

/// The fault layer under every file opened from now on, passing everything until a test says otherwise,
/// and again when the test ends.
struct Faults {
  Faults() { Install(nullptr); }
  ~Faults() { Install(nullptr); }
};
}  // namespace

TEST(SqlitePreferenceStoreTest, EveryReturnedSetSurvivesAKill) {
  auto path = TempPath("kill.db");
  std::filesystem::remove(path);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t child = fork();
  if (child == 0) {
    close(pipefd[0]);
    SqlitePreferenceStore store(path);
    for (int i = 0;; ++i) {
      store.SetInt("k" + std::to_string(i % 50), i);
      // Tell the parent only after SetInt returned.
      if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  // The parent must give up its own write end, or the reads below would never see the end of the
  // pipe and would hang after the child's death.
  close(pipefd[1]);
  int last = -1, value;
  while (last < 3000 && read(pipefd[0], &value, sizeof value) == sizeof value) last = value;
  // SIGKILL cannot be caught, so no destructor or close runs in the child and only what SetInt
  // already secured is left.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  while (read(pipefd[0], &value, sizeof value) == sizeof value) last = value;  // acknowledged before the kill
  close(pipefd[0]);
  SqlitePreferenceStore reopened(path);
  // Keys repeat every 50 values, so only the last 50 reported numbers can still be stored. With
  // last = 3000 the loop starts at 2951 and expects at least 2951 in k1. A greater value is fine,
  // as the child may have stored 3001 there without reporting it before the kill.
  for (int i = std::max(0, last - 49); i <= last; ++i)
    EXPECT_GE(reopened.GetInt("k" + std::to_string(i % 50), -1), i) << "key k" << i % 50;
}

TEST(SqlitePreferenceStoreTest, CorruptFileIsMovedAsideAndDefaultsApply) {
  auto path = TempPath("corrupt.db");
  { std::ofstream(path) << "this is not a database, but it is the player's file"; }
  // The store begins a new file in place of the damaged one, so it is persistent, yet gold has no
  // value and the default of 200 comes back.
  SqlitePreferenceStore store(path);
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.GetInt("gold", 200), 200);
  store.SetInt("gold", 5);
  bool kept = false;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    kept |= e.path().filename().string().starts_with("corrupt.db.corrupt-");
  EXPECT_TRUE(kept);
  // A second store reads the 5 from disk, which shows that the new file is really written.
  SqlitePreferenceStore again(path);
  EXPECT_EQ(again.GetInt("gold", 200), 5);
}

TEST(SqlitePreferenceStoreTest, AFileThatIsNotDamagedIsKeptWhenItCannotBeOpened) {
  // Only SQLite's own "not a database" or "corrupt" may move the player's file aside.
  {
    SCOPED_TRACE("disk full at start, a file of the older journal mode");
    Folder folder("full");
    const auto path = folder.File("preferences.db");
    MakeStoredFile(path, false);
    Faults faults;
    // Every operation the hook is asked about now fails as if the disk were full.
    Install([](int, const std::string&, Op) { return SQLITE_FULL; });
    LogLines log;
    SqlitePreferenceStore store(path);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.GetInt("gold", 200), 5);  // what the file holds is still shown
    EXPECT_TRUE(store.SetInt("gold", 6));     // kept in memory for this run
    EXPECT_EQ(store.GetInt("gold", 200), 6);
    EXPECT_FALSE(folder.HasEntryStartingWith("preferences.db.corrupt-"));
    EXPECT_FALSE(log.Any("moved"));
    // The 6 lived only in memory: with the fault gone, a new store reads the old 5 from the file.
    Install(nullptr);
    EXPECT_EQ(SqlitePreferenceStore(path).GetInt("gold", 200), 5);
  }
  {
    SCOPED_TRACE("another program holds the file past the busy timeout");
    Folder folder("locked");
    const auto path = folder.File("preferences.db");
    MakeStoredFile(path, false);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // In rollback journal mode an exclusive transaction keeps out readers as well. A WAL file
    // would still let them in, which is why this file is made with wal set to false.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE prefs SET value = 5;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
      SqlitePreferenceStore store(path);
      EXPECT_FALSE(store.persistent());
      EXPECT_FALSE(folder.HasEntryStartingWith("preferences.db.corrupt-"));
    }
    // Ends the transaction and its lock, so the same file must now open normally.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SqlitePreferenceStore after(path);
    EXPECT_TRUE(after.persistent());
    EXPECT_EQ(after.GetInt("gold", 200), 5);
  }
  {
    SCOPED_TRACE("a read-only data folder");
    Folder folder("readonly");
    const auto path = folder.File("preferences.db");
    MakeStoredFile(path);
    // The skip leaves the whole test, but this is its last case, so the two above have already
    // run.
    if (!folder.Freeze()) GTEST_SKIP() << "chattr +i is not available here";
    {
      // A WAL database needs its -wal and -shm files beside it, and the frozen folder does not let
      // them be created. The stored value must be readable all the same.
      SqlitePreferenceStore store(path);
      EXPECT_FALSE(store.persistent());
      EXPECT_EQ(store.GetInt("gold", 200), 5);
    }
    // Must come before the last check, where a store opens the file normally again.
    folder.Unfreeze();
    EXPECT_FALSE(folder.HasEntryStartingWith("preferences.db.corrupt-"));
    EXPECT_EQ(SqlitePreferenceStore(path).GetInt("gold", 200), 5);
  }
}

TEST(SqlitePreferenceStoreTest, ADamagedFileThatCannotBeMovedIsNotReportedAsMoved) {
  Folder folder("damaged-readonly");
  const auto path = folder.File("preferences.db");
  { std::ofstream(path) << "this is not a database, but it is the player's file"; }
  // Frozen only after the damaged file is written, since nothing can be created in the folder from
  // here on.
  if (!folder.Freeze()) GTEST_SKIP() << "chattr +i is not available here";
  LogLines log;
  SqlitePreferenceStore store(path);
  EXPECT_FALSE(store.persistent());
  EXPECT_FALSE(log.Any("moved"));
  EXPECT_TRUE(log.Any("cannot move"));
  folder.Unfreeze();
  std::ifstream kept(path);
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "this is not a database, but it is the player's file");
}

TEST(SqlitePreferenceStoreTest, AFailedWriteIsUndoneInMemoryToo) {
  Folder folder("write-fails");
  const auto path = folder.File("preferences.db");
  Faults faults;
  SqlitePreferenceStore store(path);
  // This committed 5 is the state the failed batch below has to return to.
  ASSERT_TRUE(store.SetInt("gold", 5));
  int reverts = 0;
  auto listening = store.OnRevert([&reverts] { ++reverts; });

  Install([](int, const std::string&, Op) { return SQLITE_FULL; });
  store.BeginBatch();
  store.SetInt("gold", 7);
  store.SetInt("bombs", 3);
  // The batch is written here, as a whole, so its two sets make one failed write and one revert.
  // Gold returns to 5, and bombs, which was new in the batch, is gone again instead of staying
  // behind with some value.
  EXPECT_FALSE(store.EndBatch());
  EXPECT_EQ(store.GetInt("gold", 200), 5);
  EXPECT_FALSE(store.HasKey("bombs"));
  EXPECT_EQ(store.failedWrites(), 1);
  EXPECT_EQ(reverts, 1);

  Install(nullptr);  // space again: the next write goes through
  EXPECT_TRUE(store.SetInt("gold", 9));
  SqlitePreferenceStore reopened(path);
  EXPECT_EQ(reopened.GetInt("gold", 200), 9);
  // The later successful write must not carry along what is left of the failed batch.
  EXPECT_FALSE(reopened.HasKey("bombs"));
}

TEST(SqlitePreferenceStoreTest, EveryCommitIsSyncedToDisk) {
  // Durable across power loss: the write-ahead log reaches the disk before a set returns.
  Folder folder("sync");
  const auto path = folder.File("preferences.db");
  Faults faults;
  SqlitePreferenceStore store(path);
  // Done before the counter goes in, so that syncs from creating the file are not taken for those
  // of an ordinary set.
  store.SetInt("gold", 1);
  int walSyncs = 0;
  Install([&walSyncs](int, const std::string& file, Op op) {
    walSyncs += op == Op::Sync && file.ends_with("-wal");
    // SQLITE_OK lets the operation go ahead; the hook only counts.
    return SQLITE_OK;
  });
  store.SetInt("gold", 2);
  // In WAL mode NORMAL leaves the sync to the next checkpoint: a power loss could undo the set.
  EXPECT_GE(walSyncs, 1);
}

TEST(SqlitePreferenceStoreTest, StoredValuesOutsideTheIntRangeAreClamped) {
  Folder folder("range");
  const auto path = folder.File("preferences.db");
  MakeStoredFile(path);
  // A column type in SQLite is only a preference, so 'abc' and 3.5 are kept as text and real in an
  // INTEGER column. The first two rows are the limits of 64 bits, and 'fits' is exactly INT_MIN,
  // the last value that needs no clamping.
  Sql(path,
      "INSERT INTO prefs VALUES('big', 9223372036854775807), ('small', -9223372036854775808),"
      "('text', 'abc'), ('real', 3.5), ('fits', -2147483648);");
  LogLines log;
  SqlitePreferenceStore store(path);
  EXPECT_EQ(store.GetInt("big", 0), INT_MAX);
  EXPECT_EQ(store.GetInt("small", 0), INT_MIN);
  // A value of the wrong type counts as absent, so the caller's default of 7 is returned; 3.5 is
  // not rounded.
  EXPECT_EQ(store.GetInt("text", 7), 7);
  EXPECT_EQ(store.GetInt("real", 7), 7);
  EXPECT_EQ(store.GetInt("fits", 0), INT_MIN);
  EXPECT_EQ(store.GetInt("gold", 0), 5);
  EXPECT_TRUE(log.Any("\"big\""));
  EXPECT_TRUE(log.Any("\"text\""));
}

TEST(PreferenceStoreTest, BatchesNestAndWriteOnceAllOrNothing) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  store->SetInt("gold", 5);
  // Forgets the write of gold 5, so that commits() holds only what the batches write.
  store->ClearWrites();
  {
    PreferenceBatch outer(*store);
    store->SetInt("gold", 4);
    {
      PreferenceBatch inner(*store);
      store->SetInt("bombs", 6);
      // True here does not mean written: the rows go out with the outer batch.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(store->commits().empty());  // an inner batch waits for the outer one
  }
  using Rows = std::vector<PreferenceStore::Row>;
  // The outer batch was never committed by hand; leaving its scope wrote both rows as one commit.
  EXPECT_EQ(store->commits(), (std::vector<Rows>{{{"gold", 4}, {"bombs", 6}}}));

  int reverts = 0;
  auto listening = store->OnRevert([&reverts] { ++reverts; });
  store->SetFailing(true);
  {
    PreferenceBatch batch(*store);
    store->SetInt("gold", 1);
    // Gold is set twice, so the revert must go back to 4, the value before the batch, and not to
    // the 1 in between.
    store->SetInt("gold", 2);
    store->SetInt("spinners", 3);
    EXPECT_FALSE(batch.Commit());
  }
  EXPECT_EQ(store->GetInt("gold", 0), 4);
  EXPECT_EQ(store->GetInt("bombs", 0), 6);
  EXPECT_FALSE(store->HasKey("spinners"));
  EXPECT_EQ(reverts, 1);
  EXPECT_FALSE(store->SetInt("gold", 9));
  // The failed batch counts once, however many sets it held, and the single set after it makes
  // two.
  EXPECT_EQ(store->failedWrites(), 2);

  // A listener that outlives its store, or a store that outlives its listener, is harmless.
  PreferenceStore::Subscription late = store->OnRevert([] {});
  // Both subscriptions are still alive at this point and are destroyed only after the store.
  store.reset();
}

TEST(AssetsTest, PathsThatLeaveTheFolderAreRefused) {
  // Refused are steps to a parent, absolute paths, empty parts, an empty path, backslashes and a
  // leading dot.
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "Levels/../../x", "Levels//1", "", "a\\b", "./x"})
    EXPECT_FALSE(Assets::IsSafe(bad)) << bad;
  for (const char* good : {"Levels/3", "Sounds/Music/1", "Sprites/Gems/gem0"})
    EXPECT_TRUE(Assets::IsSafe(good)) << good;
}

TEST(AssetsTest, LoadTextFindsTheJsonFile) {
  Assets assets(BRISOLIA_TEST_ASSETS);
  EXPECT_TRUE(assets.LoadText("Levels/1").has_value());
  EXPECT_FALSE(assets.LoadText("Levels/999").has_value());
  // A refused path gives an empty result, just like a missing file, and does not throw.
  EXPECT_FALSE(assets.LoadText("../CMakeLists.txt").has_value());
}
