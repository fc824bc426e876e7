#include "app/DesktopNotifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace brisolia {
namespace {

namespace fs = std::filesystem;

/// Puts a stand-in `notify-send` first on PATH that writes each argument on its own line and
/// prints what the player "clicked"; a stand-in game records how it was started.
class DesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brisolia-desktop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    game = (dir / "game").string();
    Script(game, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "started").string() + "'\n");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
  }
  static void Script(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }
  /// `clicked`: what notify-send prints (the action's name, or nothing when dismissed).
  void InstallNotifySend(const std::string& clicked, int exitCode = 0) {
    Script((dir / "bin" / "notify-send").string(),
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "args.tmp").string() + "'\nmv '" +
               (dir / "args.tmp").string() + "' '" + (dir / "args").string() + "'\nprintf '" + clicked + "'\nexit " +
               std::to_string(exitCode) + "\n");
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  }
  /// The lines of a file the waiting process writes, once it is there (it runs detached).
  std::vector<std::string> Lines(const std::string& name, double waitSeconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (!fs::exists(dir / name) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(dir / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path dir;
  std::string oldPath, game;
};

TEST_F(DesktopNotifierTest, TextsReachNotifySendAsDataNeverThroughAShell) {
  InstallNotifySend("");
  const std::string title = "-u critical $(touch pwned)";
  const std::string text = "a; touch pwned2 `id` 'quoted' \"double\"";
  EXPECT_TRUE(DesktopNotifier(game).Show(7, title, text));
  auto args = Lines("args");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0], "--app-name=Brisolia");
  EXPECT_EQ(args[3], "--");  // a title that starts with "-" stays a title
  EXPECT_EQ(args[4], title);
  EXPECT_EQ(args[5], text);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(DesktopNotifierTest, AClickOpensTheGameFromThatNotification) {
  InstallNotifySend("default\\n");
  EXPECT_TRUE(DesktopNotifier(game).Show(42, "Get free 5 health", "text"));
  EXPECT_EQ(Lines("started"), (std::vector<std::string>{"--notification", "42"}));
}

TEST_F(DesktopNotifierTest, ADismissedNotificationOpensNothing) {
  InstallNotifySend("");
  EXPECT_TRUE(DesktopNotifier(game).Show(42, "Get free 5 health", "text"));
  ASSERT_EQ(Lines("args").size(), 6u);
  EXPECT_TRUE(Lines("started", 0.3).empty());
}

TEST_F(DesktopNotifierTest, MissingNotifySendReportsFalse) {
  ::setenv("PATH", dir.c_str(), 1);  // nothing there
  EXPECT_FALSE(DesktopNotifier(game).Show(1, "t", "x"));
}

}  // namespace
}  // namespace brisolia
