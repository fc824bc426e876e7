/*
 * Starts real engines over a temporary folder of generated packs and checks which level the store
 * hands out, when it moves to the next pack, and what it saves and logs. Levels are numbered from
 * 0 across all packs, 30 to a pack, so a level belongs to pack level / 30 + 1. A test writes packs
 * and stored preferences first and then calls Start; calling it again acts as a restart, since
 * files and preferences outlive the engine.
 */
#include "levels/LevelStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MemoryPreferenceStore.h"

namespace brisolia {
namespace {

namespace fs = std::filesystem;

/// Packs in a temporary assets folder. Every level carries its global number in base 6 in the
/// first four cells of its bottom row, so a test can tell which level it got.
class LevelStoreTest : public ::testing::Test {
 protected:
  // The random folder name keeps test processes running side by side apart. The observer keeps
  // only error messages, and it captures this, so it must be removed before the fixture is gone.
  LevelStoreTest() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("brisolia-levels-" + std::to_string(rd()));
    fs::create_directories(dir / "Levels");
    Log::SetObserver([this](LogLevel level, std::string_view m) {
      if (level == LogLevel::Error) errors.emplace_back(m);
    });
  }
  // The engine goes first, while the folder and the observer still exist. The observer is cleared
  // before the members die, as it writes to errors. The error_code overload is used because an
  // exception leaving a destructor would end the process.
  ~LevelStoreTest() override {
    engine.reset();
    Log::SetObserver(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The numbered row is written last because the store holds the bottom row first, so it comes
  // back as values[0]. Level 45 becomes 0, 1, 1, 3, which Number turns back into 36 + 6 + 3 = 45.
  // Four base-6 digits reach 1295, enough for 720 levels.
  static std::string LevelJson(int number) {
    std::string rows;
    for (int r = 0; r < 8; ++r) rows += "[0,1,2,3,4,5,0,1],";
    rows += "[" + std::to_string(number / 216 % 6) + "," + std::to_string(number / 36 % 6) + "," +
            std::to_string(number / 6 % 6) + "," + std::to_string(number % 6) + ",5,0,1,2]";
    return "{\"values\":[" + rows + "],\"targets\":[0,1]}";
  }

  // A negative levelsCount means "declare the true number"; pass another value to make the two
  // disagree. Numbers rise in file order, so entry 15 of pack 2 is (2 - 1) * 30 + 15 = 45.
  void WritePack(int id, int levels = 30, int levelsCount = -1) {
    std::string text = "{\"levelsCount\":" + std::to_string(levelsCount < 0 ? levels : levelsCount) + ",\"levels\":[";
    for (int i = 0; i < levels; ++i) text += (i ? "," : "") + LevelJson((id - 1) * 30 + i);
    WriteFile(id, text + "]}");
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // store reads it.
  void WriteFile(int id, const std::string& text) {
    std::ofstream(dir / "Levels" / (std::to_string(id) + ".json")) << text;
  }
  void WritePacks(int from, int to) {
    for (int id = from; id <= to; ++id) WritePack(id);
  }

  /// Starts the game (again): a new engine over the same preferences, a new store.
  LevelStore& Start() {
    // The old engine is destroyed before the new one is built; a plain assignment would have both
    // alive for a moment. Don't use a store reference from an earlier Start after this.
    engine.reset();
    EngineConfig config;
    config.assetsDir = dir.string();
    config.preferences = prefs;
    engine = std::make_unique<Engine>(config);
    return LevelStore::Singleton();
  }

  static int Number(const LevelData& level) {
    const auto& row = level.values.at(0);
    return row.at(0) * 216 + row.at(1) * 36 + row.at(2) * 6 + row.at(3);
  }

  fs::path dir;
  std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
  std::unique_ptr<Engine> engine;
  std::vector<std::string> errors;
};

TEST_F(LevelStoreTest, FirstStartPlaysTheFirstLevelOfPackOne) {
  WritePacks(1, 2);
  auto& store = Start();
  EXPECT_EQ(store.level(), 0);
  EXPECT_EQ(store.levelFallCount(), 0);
  EXPECT_EQ(store.totalLevels(), 720);
  EXPECT_TRUE(store.HasLevel());
  EXPECT_EQ(Number(store.GetLevel()), 0);
  EXPECT_EQ(store.GetLevel().values.size(), 9u);
  EXPECT_EQ(store.GetLevel().targets, (std::vector<int>{0, 1}));
  EXPECT_TRUE(errors.empty());
}

// 45 / 30 = 1 with remainder 15: the second pack, entry 15. packMaxLevel is the first level past
// the pack, 2 * 30 = 60.
TEST_F(LevelStoreTest, StoredLevel45LoadsPackTwoEntry15) {
  WritePacks(1, 3);
  prefs->SetInt("level", 45);
  auto& store = Start();
  EXPECT_EQ(store.packId(), 2);
  EXPECT_EQ(store.packMaxLevel(), 60);
  EXPECT_EQ(Number(store.GetLevel()), 45);
}

// AddLevel never loads a pack. HasLevel does, so it has to be called before GetLevel once a pack
// is finished.
TEST_F(LevelStoreTest, WinningLevel29StaysOnPackOneUntilHasLevelLoadsPackTwo) {
  WritePacks(1, 2);
  prefs->SetInt("level", 29);
  auto& store = Start();
  store.AddLevel();
  EXPECT_EQ(store.level(), 30);
  EXPECT_EQ(store.packId(), 1);
  store.AddLevel();  // at the end of a pack the level waits for the next one
  EXPECT_EQ(store.level(), 30);

  EXPECT_TRUE(store.HasLevel());
  EXPECT_EQ(store.packId(), 2);
  EXPECT_EQ(Number(store.GetLevel()), 30);
}

TEST_F(LevelStoreTest, AChangeThatCannotBeSavedLeavesTheStoredProgressAndItsPack) {
  WritePacks(1, 3);
  prefs->SetInt("level", 45);
  prefs->SetInt("levelFallCount", 2);
  auto& store = Start();
  prefs->SetFailing(true);  // the disk is full
  store.AddLevel();
  EXPECT_EQ(store.level(), 45);
  EXPECT_EQ(store.levelFallCount(), 2);
  store.Reset();
  EXPECT_EQ(store.level(), 45);
  EXPECT_EQ(store.packId(), 2);
  EXPECT_EQ(Number(store.GetLevel()), 45);
  prefs->SetFailing(false);
  store.AddLevel();
  EXPECT_EQ(store.level(), 46);
  EXPECT_EQ(prefs->GetInt("level", -1), 46);
}

TEST_F(LevelStoreTest, ReplayingAWonLevelGoesBackToIt) {
  WritePacks(1, 2);
  prefs->SetInt("level", 29);
  auto& store = Start();
  store.AddLevel();
  store.SubLevel();
  EXPECT_EQ(store.level(), 29);
  EXPECT_EQ(store.packId(), 1);
  EXPECT_EQ(Number(store.GetLevel()), 29);
}

// Level 720 is one past the last, 24 * 30. Running out of packs is the normal end of the game and
// logs no error.
TEST_F(LevelStoreTest, AfterTheLastLevelOfPack24NoLevelIsLeftEvenAfterARestart) {
  WritePacks(1, 24);
  prefs->SetInt("level", 719);
  auto& store = Start();
  EXPECT_EQ(Number(store.GetLevel()), 719);
  store.AddLevel();
  EXPECT_EQ(store.level(), 720);
  EXPECT_FALSE(store.HasLevel());
  EXPECT_FALSE(Start().HasLevel());
  EXPECT_EQ(LevelStore::Singleton().level(), 720);
  EXPECT_TRUE(errors.empty());
}

// Pack 5 starts at level 120, the one after the stored 119. Packs 6 and 7 exist to show that the
// store doesn't skip over the gap.
TEST_F(LevelStoreTest, MissingOrBrokenPackEndsPlayBeforeIt) {
  struct Case {
    const char* name;
    std::string pack5;  // empty: no file
    bool logged;
  };
  std::string shortLevel = "{\"levelsCount\":1,\"levels\":[{\"values\":[[0,1,2,3,4,5,0,1]],\"targets\":[0]}]}";
  const std::vector<Case> cases = {
      {"missing", "", false},
      {"not JSON", "{\"levelsCount\": 30, \"levels\": [", true},
      {"too few rows", shortLevel, true},
      {"not a number", "{\"levelsCount\":\"30\",\"levels\":[]}", true},
      {"number out of range", "{\"levelsCount\": 1e999, \"levels\": []}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "Levels");
    fs::create_directories(dir / "Levels");
    WritePacks(1, 4);
    WritePacks(6, 7);
    if (!c.pack5.empty()) WriteFile(5, c.pack5);
    errors.clear();
    // Set anew for each case, as AddLevel left the stored level at 120.
    prefs->SetInt("level", 119);

    auto& store = Start();
    store.AddLevel();
    EXPECT_FALSE(store.HasLevel());
    EXPECT_FALSE(store.HasLevel());
    EXPECT_EQ(store.packId(), 4);
    EXPECT_EQ(errors.size(), c.logged ? 2u : 0u) << "a broken pack is reported once per start";
    EXPECT_FALSE(Start().HasLevel()) << "started again at level 120";
    EXPECT_EQ(!errors.empty(), c.logged);
    if (c.logged) {
      EXPECT_NE(errors.back().find("Levels/5.json"), std::string::npos) << errors.back();
    }
  }
}

TEST_F(LevelStoreTest, NegativeStoredCountsReadAsZero) {
  WritePacks(1, 1);
  prefs->SetInt("level", -3);
  prefs->SetInt("levelFallCount", -9);
  auto& store = Start();
  EXPECT_EQ(store.level(), 0);
  EXPECT_EQ(store.levelFallCount(), 0);
  EXPECT_EQ(store.packId(), 1);
  EXPECT_EQ(Number(store.GetLevel()), 0);
}

// The writes are compared in order: AddLevel clears the fail count before it saves the new level.
// Clearing the log before each step also drops the test's own SetInt.
TEST_F(LevelStoreTest, EachChangeWritesItsOwnKeys) {
  WritePacks(1, 2);
  prefs->SetInt("level", 5);
  auto& store = Start();
  using Writes = std::vector<std::pair<std::string, int>>;
  struct Step {
    const char* name;
    void (LevelStore::*op)();
    Writes writes;
  };
  const std::vector<Step> steps = {
      {"AddLevelFallCount", &LevelStore::AddLevelFallCount, {{"levelFallCount", 1}}},
      {"AddLevelFallCount", &LevelStore::AddLevelFallCount, {{"levelFallCount", 2}}},
      {"AddLevel", &LevelStore::AddLevel, {{"levelFallCount", 0}, {"level", 6}}},
      {"SubLevel", &LevelStore::SubLevel, {{"level", 5}}},
      {"AddLevelFallCount", &LevelStore::AddLevelFallCount, {{"levelFallCount", 1}}},
      {"Reset", &LevelStore::Reset, {{"level", 0}}},
  };
  for (const auto& s : steps) {
    prefs->ClearWrites();
    (store.*s.op)();
    EXPECT_EQ(prefs->writes(), s.writes) << s.name;
  }
  EXPECT_EQ(store.levelFallCount(), 1) << "Reset keeps the fail count";
  EXPECT_EQ(store.packId(), 1);
  EXPECT_EQ(Number(store.GetLevel()), 0);
}

// The walk starts at pack 1 and ends at the first missing file, so pack 5 isn't reached.
// Afterwards data() holds the last pack read, pack 3 with its declared 31, while packId() still
// names the pack of stored level 40.
TEST_F(LevelStoreTest, AnalyzeLevelsReportsBothCountMismatches) {
  WritePack(1);
  WritePack(2, 29, 30);
  WritePack(3, 30, 31);
  WritePack(5);  // after the gap: never looked at
  prefs->SetInt("level", 40);
  auto& store = Start();

  store.AnalyzeLevels();

  EXPECT_EQ(errors, (std::vector<std::string>{"Invalid levels count (29/30) in 2.json",
                                              "Invalid `levelsCount` attribute (29 != 30) in 2.json",
                                              "Invalid `levelsCount` attribute (30 != 31) in 3.json"}));
  EXPECT_EQ(store.packId(), 2);
  EXPECT_EQ(store.data().levelsCount, 31);
}

}  // namespace
}  // namespace brisolia
