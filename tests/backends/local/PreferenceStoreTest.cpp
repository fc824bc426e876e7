#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Assets.h"
#include "backends/local/SqlitePreferenceStore.h"

using namespace brisolia;

namespace {
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("brisolia-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}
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
  close(pipefd[1]);
  int last = -1, value;
  while (last < 3000 && read(pipefd[0], &value, sizeof value) == sizeof value) last = value;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  while (read(pipefd[0], &value, sizeof value) == sizeof value) last = value;  // acknowledged before the kill
  close(pipefd[0]);
  SqlitePreferenceStore reopened(path);
  for (int i = std::max(0, last - 49); i <= last; ++i)
    EXPECT_GE(reopened.GetInt("k" + std::to_string(i % 50), -1), i) << "key k" << i % 50;
}

TEST(SqlitePreferenceStoreTest, CorruptFileIsMovedAsideAndDefaultsApply) {
  auto path = TempPath("corrupt.db");
  { std::ofstream(path) << "this is not a database, but it is the player's file"; }
  SqlitePreferenceStore store(path);
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.GetInt("gold", 200), 200);
  store.SetInt("gold", 5);
  bool kept = false;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    kept |= e.path().filename().string().starts_with("corrupt.db.corrupt-");
  EXPECT_TRUE(kept);
  SqlitePreferenceStore again(path);
  EXPECT_EQ(again.GetInt("gold", 200), 5);
}

TEST(AssetsTest, PathsThatLeaveTheFolderAreRefused) {
  for (const char* bad : {"../etc/passwd", "/etc/passwd", "Levels/../../x", "Levels//1", "", "a\\b", "./x"})
    EXPECT_FALSE(Assets::IsSafe(bad)) << bad;
  for (const char* good : {"Levels/3", "Sounds/Music/1", "Sprites/Gems/gem0"}) EXPECT_TRUE(Assets::IsSafe(good)) << good;
}

TEST(AssetsTest, LoadTextFindsTheJsonFile) {
  Assets assets(BRISOLIA_TEST_ASSETS);
  EXPECT_TRUE(assets.LoadText("Levels/1").has_value());
  EXPECT_FALSE(assets.LoadText("Levels/999").has_value());
  EXPECT_FALSE(assets.LoadText("../CMakeLists.txt").has_value());
}
