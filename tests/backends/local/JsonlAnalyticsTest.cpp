/*
 * Checks that each analytics call becomes one JSON line in a file, compared character for
 * character. The fixture gives a test its own folder, gathers log messages of level Warn and
 * above, and supplies a clock that stands still so that whole lines can be predicted. The tests
 * write through one JsonlAnalytics and read the file back with a separate stream while the writer
 * is still alive.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backends/local/JsonlAnalytics.h"
#include "platform/Log.h"

using namespace brisolia;

namespace {

// 2026-12-23T10:00:00Z
constexpr std::chrono::seconds kFixed{1798020000};

struct JsonlAnalyticsTest : ::testing::Test {
  std::filesystem::path dir;
  std::vector<std::string> warnings;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("brisolia-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an aborted run under the same name must go first, because the writer appends to
    // a file it finds.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Log::SetObserver([this](LogLevel level, std::string_view m) {
      if (level >= LogLevel::Warn) warnings.emplace_back(m);
    });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    Log::SetObserver(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Every call of the clock returns the same instant, the fixed time plus offset.
  static JsonlAnalytics::Clock FixedClock(std::chrono::seconds offset = {}) {
    return [offset] { return std::chrono::system_clock::time_point(kFixed + offset); };
  }
  std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace

TEST_F(JsonlAnalyticsTest, EachCallIsOneExactLineReadableAtOnce) {
  auto file = dir / "analytics.jsonl";
  JsonlAnalytics analytics(file.string(), FixedClock());
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  // Parameters keep the order they were given in (z, a, n), and quotes and line breaks are
  // escaped, so a record stays on one line.
  const std::vector<Case> cases = {
      {[&] {
         analytics.LogEvent("level_completed", {{"level", int64_t{0}}});
       },
       R"({"time":"2026-12-23T10:00:00Z","event":"level_completed","params":{"level":0}})"},
      {[&] { analytics.LogEvent("open_gold_shop"); },
       R"({"time":"2026-12-23T10:00:00Z","event":"open_gold_shop","params":{}})"},
      {[&] {
         analytics.LogEvent("mixed", {{"z", std::string("a \"quoted\"\nline")}, {"a", 0.5}, {"n", int64_t{-3}}});
       },
       R"({"time":"2026-12-23T10:00:00Z","event":"mixed","params":{"z":"a \"quoted\"\nline","a":0.5,"n":-3}})"},
      {[&] { analytics.SetUserProperty("gold", "240"); },
       R"({"time":"2026-12-23T10:00:00Z","userProperty":"gold","value":"240"})"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].call();
    auto lines = Lines(file);  // flushed: another reader sees the line before anything else happens
    ASSERT_EQ(lines.size(), i + 1);
    EXPECT_EQ(lines.back(), cases[i].line);
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(JsonlAnalyticsTest, TimeIsUtcWithSecondsAndAppendsToAnExistingFile) {
  auto file = dir / "analytics.jsonl";
  { std::ofstream(file) << "{\"earlier\":1}\n"; }
  // Fourteen hours and 59 seconds after 10:00:00 is 00:00:59 on the next day, which tests the day
  // change and the zero padding.
  JsonlAnalytics analytics(file.string(), FixedClock(std::chrono::hours(14) + std::chrono::seconds(59)));
  analytics.LogEvent("level_fail", {{"level", int64_t{12}}});
  auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "{\"earlier\":1}");
  EXPECT_EQ(lines[1], R"({"time":"2026-12-24T00:00:59Z","event":"level_fail","params":{"level":12}})");
}

TEST_F(JsonlAnalyticsTest, AnUnwritablePathIsLoggedOnceAndSwallowed) {
  auto file = dir / "missing-folder" / "analytics.jsonl";
  JsonlAnalytics analytics(file.string(), FixedClock());
  EXPECT_NO_THROW({
    analytics.LogEvent("level_completed", {{"level", int64_t{1}}});
    analytics.SetUserProperty("gold", "1");
    analytics.LogEvent("level_fail");
  });
  // Three calls failed but only the first may warn, so a lasting fault does not flood the log.
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Once the folder exists, lines arrive again.
  std::filesystem::create_directories(file.parent_path());
  // The path is tried again on a later call. The three lines lost before are not written
  // afterwards, so the file holds just this one.
  analytics.SetUserProperty("level", "3");
  auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"time":"2026-12-23T10:00:00Z","userProperty":"level","value":"3"})");
  EXPECT_EQ(warnings.size(), 1u);
}
