/*
 * Tests the level generator, the pack checker and the command line around them. The first group
 * holds the committed packs against their seed, recipes and balance report; the later ones work on
 * freshly generated levels and on packs broken on purpose. ShippedLevels feeds the tests that look
 * at the whole game, and Breakages supplies the broken packs with the faults expected for each.
 * Tests that write files do so in a TempDir, and RunTool calls the tool inside the test process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LevelGenerator.h"
#include "LevelsTool.h"
#include "Report.h"
#include "levels/LevelPackReader.h"

#ifndef BRISOLIA_TEST_ASSETS
#error "BRISOLIA_TEST_ASSETS must name the committed assets folder"
#endif

namespace brisolia::levelgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The committed packs must come from this seed together with the committed recipes, so changing it
// means generating the packs again.
constexpr std::uint64_t shippedSeed = 20261223;
const fs::path shippedDir = fs::path(BRISOLIA_TEST_ASSETS) / "Levels";

// Binary mode keeps the bytes as they are for exact comparison. A missing file reads as "", so it
// shows up as a mismatch and not as an exception.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// step reads it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  // Must be created inside a running test, as current_test_info is null elsewhere. The process id
  // keeps parallel test processes apart, and the first remove_all clears what an aborted run with
  // the same id left behind.
  TempDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        fs::temp_directory_path() / ("brisolia-levels-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Returns the tool's exit code. Output is captured in any case but handed over only where the
// caller passes a string, whose old content is replaced.
int RunTool(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
  std::ostringstream o, e;
  const int rc = RunLevelsTool(args, o, e);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return rc;
}

// ---- the shipped packs ---------------------------------------------------------------------

TEST(ShippedPacks, AreExactlyWhatTheGeneratorMakesFromTheShippedSeedAndRecipes) {
  // The tuner's choices are committed as recipes, so the tuned packs come back byte for byte.
  Recipes recipes;
  // ReadRecipes returns the error text, so "" means success.
  ASSERT_EQ(ReadRecipes(ReadText(BRISOLIA_TEST_RECIPES), recipes), "");
  const auto packs = GeneratePacks(shippedSeed, recipes);
  ASSERT_EQ(packs.size(), 24u);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    // Compared with == inside EXPECT_TRUE, so a mismatch prints the command to run and not two
    // whole packs. Pack index 0 is file 1.json.
    EXPECT_TRUE(ReadText(shippedDir / (std::to_string(i + 1) + ".json")) == packs[i])
        << "pack " << i + 1 << " is stale: run brisolia-levels generate --seed " << shippedSeed
        << " --recipes tools/levelgen/recipes.txt --out assets/Levels";
  }
  // Packs are read by number until one is missing, so a leftover 25.json would count as part of
  // the game.
  EXPECT_FALSE(fs::exists(shippedDir / "25.json"));
}

TEST(ShippedPacks, PassTheChecker) {
  const FolderCheck result = CheckFolder(shippedDir);
  EXPECT_EQ(result.packs, 24);
  EXPECT_THAT(result.faults, ::testing::IsEmpty());
  EXPECT_EQ(RunTool({"check", shippedDir.string()}), 0);
}

// All fields are int, so that mean below can take any of them through one kind of member pointer.
struct LevelStats {
  int holes = 0, colours = 0, targets = 0;
};

/// Every level of the game as the store reads it, in play order.
std::vector<LevelData> ShippedLevels() {
  std::vector<LevelData> levels;
  for (int id = 1; id <= packCount; ++id) {
    auto read = LevelPackReader::Read(ReadText(shippedDir / (std::to_string(id) + ".json")));
    EXPECT_TRUE(read.pack) << "pack " << id;
    // ASSERT can't be used in a function that returns a value. The empty list makes the callers'
    // size check fail and stop them instead.
    if (!read.pack) return {};
    EXPECT_EQ(read.pack->levelsCount, levelsPerPack);
    // The reader holds a pack's levels last first; going through them backwards puts level 1 at
    // index 0 and the first level of pack 2 at index 30.
    levels.insert(levels.end(), read.pack->levels.rbegin(), read.pack->levels.rend());
  }
  return levels;
}

TEST(ShippedPacks, EveryLevelIsFairAndPlayable) {
  const auto levels = ShippedLevels();
  // 24 packs of 30 levels.
  ASSERT_EQ(levels.size(), 720u);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const auto& v = levels[i].values;
    ASSERT_EQ(v.size(), 9u);
    int cells = 0;
    std::set<int> colours;
    for (int y = 0; y < boardHeight; ++y) {
      ASSERT_EQ(v[y].size(), 8u);
      for (int x = 0; x < boardWidth; ++x) {
        // A negative value is a hole: it counts neither as a cell nor as a colour.
        if (v[y][x] < 0) continue;
        ++cells;
        colours.insert(v[y][x]);
        // A cell with no neighbour could never be part of a group.
        const bool joined = (x > 0 && v[y][x - 1] >= 0) || (x + 1 < boardWidth && v[y][x + 1] >= 0) ||
                            (y > 0 && v[y - 1][x] >= 0) || (y + 1 < boardHeight && v[y + 1][x] >= 0);
        EXPECT_TRUE(joined) << "lonely cell " << x << "," << y;
      }
    }
    EXPECT_GE(cells, minCells);
    EXPECT_GE(colours.size(), 2u);
    EXPECT_LE(colours.size(), 5u);
    const auto& t = levels[i].targets;
    EXPECT_GE(t.size(), 1u);
    EXPECT_LE(t.size(), 3u);
    EXPECT_EQ(std::set<int>(t.begin(), t.end()).size(), t.size()) << "repeated target";
    // A target is collected from gems that drop in as well, so each target must be among the
    // colours the refill brings.
    const auto refill = LevelPackReader::RefillValues(levels[i]);
    for (const int target : t) EXPECT_NE(std::find(refill.begin(), refill.end(), target), refill.end()) << target;
    // The first and the last column each need a cell in at least one row, so the level spans the
    // full width of the board.
    for (const int x : {0, boardWidth - 1}) {
      EXPECT_TRUE(std::any_of(v.begin(), v.end(), [x](const auto& row) { return row[x] >= 0; })) << "empty edge " << x;
    }
  }
}

TEST(ShippedPacks, GetHarderWithBreathersAfterHardLevels) {
  const auto levels = ShippedLevels();
  ASSERT_EQ(levels.size(), 720u);
  auto stats = [&](std::size_t i) {
    LevelStats s;
    std::set<int> colours;
    for (const auto& row : levels[i].values)
      for (const int v : row) v < 0 ? ++s.holes : (colours.insert(v), 0);
    s.colours = static_cast<int>(colours.size());
    s.targets = static_cast<int>(levels[i].targets.size());
    return s;
  };
  // Averages one field over every step-th level from index from up to, but not including, to. The
  // range must hold at least one level, or the division is by zero.
  auto mean = [&](std::size_t from, std::size_t to, std::size_t step, int LevelStats::*field) {
    double sum = 0;
    int n = 0;
    for (std::size_t i = from; i < to; i += step, ++n) sum += stats(i).*field;
    return sum / n;
  };
  for (const auto field : {&LevelStats::holes, &LevelStats::colours, &LevelStats::targets}) {
    // Indexes 10, 20, .. 710 are levels 11, 21, .. 711, and indexes 9, 19, .. 719 are levels 10,
    // 20, .. 720. Level 1 has no peak before it and stays out.
    EXPECT_LT(mean(10, 720, 10, field), mean(9, 720, 10, field));  // each wave's opener against its peak
  }
  EXPECT_EQ(stats(0).holes, 0);
  EXPECT_EQ(stats(0).colours, 2);
  EXPECT_EQ(stats(0).targets, 1);

  // How hard a level is, is measured now, not read off its parts: later shapes are harsher at the
  // same count of holes, colours and targets. The committed report (the balance bot, 100 runs a
  // level, checked against the packs by BalanceSample) must show the game getting harder.
  std::ifstream csv(BRISOLIA_TEST_BALANCE_CSV);
  // Row i of the report is level i + 1, the same indexing as in levels.
  const auto rows = bot::ReadCsv(csv);
  ASSERT_EQ(rows.size(), 720u);
  auto passRate = [&](int from, int to, int step) {
    double sum = 0;
    int n = 0;
    for (int i = from; i < to; i += step, ++n) sum += rows[i].passRate;
    return sum / n;
  };
  // The first range starts at index 10, so the opening ten levels don't lift its mean. The 0.1
  // asks for a clear gap and not just any difference.
  EXPECT_GT(passRate(10, 120, 1), passRate(600, 720, 1) + 0.1);  // first four packs against last four
  for (int hard = 19; hard < 720; hard += 10) {  // levels 20, 30, ..: harder than the two breathers after
    for (int breather : {hard + 1, hard + 2}) {
      // For hard = 719 the breathers would be 720 and 721, past the end; they become 710 and 711,
      // which are levels 711 and 712.
      if (breather >= 720) breather -= 10;  // the last hard level against the last breathers
      EXPECT_LT(rows[hard].passRate, rows[breather].passRate) << "level " << hard + 1 << " against " << breather + 1;
    }
  }
}

// ---- the generator -------------------------------------------------------------------------

TEST(Generator, RecipesChangeOnlyTheirLevelAndReadBackAsWritten) {
  Recipes recipes(720);
  // Index 41 is level 42, which lies in pack 2 (levels 31 to 60). That is why p == 1 is the one
  // pack expected to differ.
  recipes[41] = {650, 3};
  const auto plain = GeneratePacks(7), tuned = GeneratePacks(7, recipes);
  for (int p = 0; p < 24; ++p) EXPECT_EQ(plain[p] == tuned[p], p != 1) << "pack " << p + 1;
  EXPECT_EQ(GenerateLevel(7, 41, {650, 3}).values, GenerateLevel(7, 41, {650, 3}).values);
  // The recipe {-1, 0} gives the same level as passing no recipe.
  EXPECT_EQ(GenerateLevel(7, 41).values, GenerateLevel(7, 41, {-1, 0}).values);

  Recipes back;
  ASSERT_EQ(ReadRecipes(FormatRecipes(recipes), back), "");
  EXPECT_EQ(back, recipes);
  // Each line breaks one rule: a level outside 1..720, a difficulty of 1001 or -2, a negative
  // attempt, a missing, surplus or non-numeric field, colours outside 2..5, or targets outside
  // 1..3.
  for (const char* bad : {"0 10 0", "721 10 0", "5 1001 0", "5 -2 0", "5 10 -1", "5 10", "5 ten 0", "5 10 0 9",
                          "5 10 0 1 1", "5 10 0 6 1", "5 10 0 3 4", "5 10 0 3 0 2", "5 10 0 3 x", "5 10 0 0 2"}) {
    EXPECT_NE(ReadRecipes(bad, back), "") << bad;
  }
  // Comments, blank lines and trailing comments are skipped. Level 3 lands at index 2.
  EXPECT_EQ(ReadRecipes("# a comment\n\n3 200 1  # trailing\n", back), "");
  EXPECT_EQ(back[2], (Recipe{200, 1}));
}

TEST(Generator, PinnedColoursAndTargetsReplaceTheDrawnOnesAndReadBack) {
  // The same draw (difficulty 100, attempt 2) with every shape the tuner may hold.
  for (int colours = 2; colours <= 5; ++colours) {
    for (int targets = 1; targets <= 3; ++targets) {
      const Recipe r{100, 2, colours, targets};
      const LevelData level = GenerateLevel(7, 55, r);
      std::set<int> seen;
      for (const auto& row : level.values)
        for (const int v : row)
          if (v >= 0) seen.insert(v);
      EXPECT_EQ(static_cast<int>(seen.size()), colours) << colours << " colours, " << targets << " targets";
      // A level can't have more different targets than colours: 2 colours with 3 targets asked for
      // gives 2 targets.
      EXPECT_EQ(static_cast<int>(level.targets.size()), std::min(colours, targets)) << colours << " colours";
      const auto refill = LevelPackReader::RefillValues(level);
      for (const int t : level.targets) {
        EXPECT_NE(std::find(refill.begin(), refill.end(), t), refill.end()) << "target " << t << " never drops in";
      }
    }
  }
  Recipes recipes(720), back;
  recipes[54] = {100, 2, 3, 1};
  recipes[55] = {420, 0};
  ASSERT_EQ(ReadRecipes(FormatRecipes(recipes), back), "");
  EXPECT_EQ(back, recipes);
  EXPECT_NE(FormatRecipes(recipes).find("\n55 100 2 3 1\n56 420 0\n"), std::string::npos);
}

TEST(Generator, TargetCellsPutTheTargetsColourOnThatManyLayoutCells) {
  // The ladder between three and four colours: the target's colour is one the palette lacks, it
  // shows on exactly that many cells, the refill brings it, and the checker accepts the level.
  for (int level : {44, 130, 615}) {
    // Zero is a case of its own: the target's colour is then absent from the layout and comes with
    // the refill alone.
    for (int cells : {0, 1, 4, 12, kMaxTargetCells}) {
      for (int targets : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level + 1) + ", " + std::to_string(cells) + " cells, " +
                     std::to_string(targets) + " targets");
        const LevelData data = GenerateLevel(shippedSeed, level, Recipe{300, 1, 3, targets, cells});
        ASSERT_EQ(static_cast<int>(data.targets.size()), targets);
        std::map<int, int> counts;
        for (const auto& row : data.values)
          for (const int v : row)
            if (v >= 0) ++counts[v];
        const int target = data.targets.front();
        // The count check comes first because counts[target] would insert an entry for a missing
        // colour. With 0 cells that would make the size in the next check 4 instead of 3.
        EXPECT_EQ(counts.count(target) ? counts[target] : 0, cells);
        // The palette's three colours, plus the target's own once it has a cell.
        EXPECT_EQ(static_cast<int>(counts.size()), cells > 0 ? 4 : 3);
        // Only the first target takes the extra colour, so the check of the others starts at index
        // 1.
        for (std::size_t t = 1; t < data.targets.size(); ++t) {
          EXPECT_GT(counts[data.targets[t]], 0) << "the other targets are palette colours";
        }
        const auto refill = LevelPackReader::RefillValues(data);
        EXPECT_EQ(refill.size(), 4u);
        EXPECT_NE(std::find(refill.begin(), refill.end(), target), refill.end());
        // The checker wants a full pack, so the one level is repeated levelsPerPack times.
        for (const auto& fault : LevelPackReader::Analyze(PackJson(std::vector<LevelData>(levelsPerPack, data)), 1))
          ADD_FAILURE() << fault.reason;
      }
    }
  }
  // Levels without it keep their draw; with it the recipe reads back, and only with three colours.
  EXPECT_EQ(GenerateLevel(7, 55, {100, 2, 3, 1}).values, GenerateLevel(7, 55, {100, 2, 3, 1, -1}).values);
  Recipes recipes(720), back;
  recipes[54] = {100, 2, 3, 2, 7};
  ASSERT_EQ(ReadRecipes(FormatRecipes(recipes), back), "");
  EXPECT_EQ(back, recipes);
  EXPECT_NE(FormatRecipes(recipes).find("\n55 100 2 3 2 7\n"), std::string::npos);
  // Target cells are refused with four colours, when negative, at 31, when followed by another
  // field, and when not a number.
  for (const char* bad : {"5 10 0 4 1 3", "5 10 0 3 1 -1", "5 10 0 3 1 31", "5 10 0 3 1 2 1", "5 10 0 3 1 x"}) {
    EXPECT_NE(ReadRecipes(bad, back), "") << bad;
  }
}

TEST(Generator, SameSeedSameBytesOtherSeedOtherPacks) {
  const auto a = GeneratePacks(99);
  EXPECT_EQ(a, GeneratePacks(99));
  const auto b = GeneratePacks(100);
  // A new seed has to change each pack, not just some of them.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i], b[i]) << "pack " << i + 1;
}

TEST(Generator, WritesPacksTheCheckerAccepts) {
  const TempDir dir;
  std::string out;
  // The folder "new" doesn't exist yet, so this also shows that the tool creates its output
  // folder.
  ASSERT_EQ(RunTool({"generate", "--seed", "5", "--out", (dir.path() / "new").string()}, &out), 0) << out;
  const auto packs = GeneratePacks(5);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    EXPECT_TRUE(ReadText(dir.path() / "new" / (std::to_string(i + 1) + ".json")) == packs[i]) << "pack " << i + 1;
  }
  EXPECT_EQ(RunTool({"check", (dir.path() / "new").string()}, &out), 0) << out;
}

TEST(Generator, JsonPutsTopRowFirstOneRowPerLine) {
  // The values go in bottom row first: {0, -1} is the first row of the level but the last in the
  // text. Numbers are padded to two characters, so the columns line up.
  const std::string text = PackJson({LevelData{{{0, -1}, {2, 3}}, {0, 3}}});
  EXPECT_EQ(text,
            "{\n  \"levelsCount\": 1,\n  \"levels\": [\n    {\n      \"values\": [\n"
            "        [ 2,  3],\n        [ 0, -1]\n      ],\n      \"targets\": [0, 3]\n    }\n  ]\n}\n");
}

// ---- the checker on broken packs -----------------------------------------------------------

struct Breakage {
  const char* what;
  std::function<std::string(json)> make;  // from a good pack to the broken text
  std::vector<std::string> lines;         // after "DIR/N.json: "; a trailing "..." matches any rest
};

std::string Dump(const json& j) { return j.dump(1); }

const std::vector<Breakage>& Breakages() {
  // Each make takes the pack by value, so its edits never reach the next case. Indexes in the code
  // start at 0 while the messages number levels from 1: levels[2] is reported as level 3.
  static const std::vector<Breakage> cases = {
      {"clean, with a row above the board and a column past it",
       [](json j) {
         // The added row holds 9s and is too short, and the added column holds -5. Either would be
         // a fault on the board, so a clean result shows that rows are counted from the bottom and
         // columns from the left.
         auto& values = j["levels"][0]["values"];
         values.insert(values.begin(), json::array({9, 9}));
         for (auto& row : values) row.push_back(-5);
         return Dump(j);
       },
       {}},
      {"not JSON",
       [](json) { return std::string("{\"levelsCount\": 30, \"levels\": ["); },
       {"not valid JSON: parse error at line 1, column 32..."}},
      {"not an object", [](json) { return std::string("[]"); }, {"the pack must be a JSON object, found array"}},
      {"no levels",
       [](json j) {
         j.erase("levels");
         return Dump(j);
       },
       {"missing \"levels\""}},
      {"no levelsCount",
       [](json j) {
         j.erase("levelsCount");
         return Dump(j);
       },
       {"missing \"levelsCount\""}},
      {"levelsCount not an integer",
       [](json j) {
         // The amount is right but the type is not: 30.0 is a floating-point number in JSON.
         j["levelsCount"] = 30.0;
         return Dump(j);
       },
       {"\"levelsCount\" must be an integer, found non-integer number 30.0"}},
      {"levelsCount wrong",
       [](json j) {
         j["levelsCount"] = 29;
         return Dump(j);
       },
       {"Invalid `levelsCount` attribute (30 != 29) in {ID}.json"}},
      {"a level short",
       [](json j) {
         j["levels"].erase(29);
         // Lowered along with the list so that the two agree, which leaves the short list as the
         // only fault.
         j["levelsCount"] = 29;
         return Dump(j);
       },
       {"Invalid levels count (29/30) in {ID}.json"}},
      {"no values",
       [](json j) {
         j["levels"][2].erase("values");
         return Dump(j);
       },
       {"level 3: missing \"values\""}},
      {"a row missing",
       [](json j) {
         j["levels"][4]["values"].erase(3);
         return Dump(j);
       },
       {"level 5: \"values\" has 8 rows, the board needs 9"}},
      {"bottom row short",
       [](json j) {
         // Rows are numbered as they stand in the file, top first, so values[8] is the bottom row.
         j["levels"][6]["values"][8].erase(7);
         return Dump(j);
       },
       {"level 7: values[8] has 7 entries, the board needs 8"}},
      {"gem value too large",
       [](json j) {
         j["levels"][2]["values"][0][0] = 6;
         return Dump(j);
       },
       {"level 3: values[0][0] is 6, a gem value must be -1..5"}},
      {"gem value below -1",
       [](json j) {
         j["levels"][29]["values"][8][7] = -3;
         return Dump(j);
       },
       {"level 30: values[8][7] is -3, a gem value must be -1..5"}},
      {"gem value as text",
       [](json j) {
         j["levels"][0]["values"][1][2] = "2";
         return Dump(j);
       },
       {"level 1: values[1][2] must be an integer, found string"}},
      {"target too large",
       [](json j) {
         j["levels"][1]["targets"][0] = 6;
         return Dump(j);
       },
       {"level 2: targets[0] is 6, a target must be 0..5"}},
      {"no targets",
       [](json j) {
         j["levels"][3]["targets"] = json::array();
         return Dump(j);
       },
       {"level 4: no targets"}},
      {"target never comes",
       [](json j) {
         // Fills the whole board with columns of 0 and 1, so the refill brings just these two.
         // Target 1 can then be met and target 5 can't, which gives one fault and not two.
         for (auto& row : j["levels"][0]["values"])
           for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<int>(x % 2);
         j["levels"][0]["targets"] = {1, 5};
         return Dump(j);
       },
       {"level 1: target 5 can never be collected, refill brings only 0, 1"}},
      {"several at once",
       [](json j) {
         // Three separate faults show that the checker goes on after the first one. They are
         // expected in this order: the pack's own field, then the levels from first to last.
         j["levelsCount"] = "30";
         j["levels"][9]["targets"] = json::array();
         j["levels"][19]["values"][8] = json::object();
         return Dump(j);
       },
       {"\"levelsCount\" must be an integer, found string", "level 10: no targets",
        "level 20: values[8] must be an array, found object"}},
  };
  return cases;
}

TEST(Checker, NamesEveryFaultOfEveryPackInTheFolder) {
  const TempDir dir;
  const json good = json::parse(GeneratePacks(shippedSeed)[0]);
  const auto& cases = Breakages();
  std::vector<std::string> expected;
  // Files are numbered from 1 without a gap, because the checker stops at the first missing
  // number. Case i becomes file i + 1.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    const fs::path file = dir.path() / (id + ".json");
    WriteText(file, cases[i].make(good));
    // Copied by value, since the placeholder is replaced in the line and the table is shared.
    for (std::string line : cases[i].lines) {
      if (const auto at = line.find("{ID}"); at != std::string::npos) line.replace(at, 4, id);
      expected.push_back(file.string() + ": " + line);
    }
  }
  // Past the first missing number nothing is read.
  WriteText(dir.path() / (std::to_string(cases.size() + 2) + ".json"), "broken");

  // The 18 cases fill 1.json to 18.json, 19.json is absent, and the broken 20.json must add
  // neither a pack nor a fault. The clean first pack counts as a pack too.
  const FolderCheck result = CheckFolder(dir.path());
  EXPECT_EQ(result.packs, static_cast<int>(cases.size()));
  // Has to stop the test on a mismatch, as the loop below indexes both lists together.
  ASSERT_EQ(result.faults.size(), expected.size()) << ::testing::PrintToString(result.faults);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& want = expected[i];
    // Only the text before the dots is compared, which leaves the JSON library's own wording after
    // the position free to differ.
    if (want.size() > 3 && want.ends_with("...")) {
      EXPECT_THAT(result.faults[i], ::testing::StartsWith(want.substr(0, want.size() - 3)));
    } else {
      EXPECT_EQ(result.faults[i], want);
    }
  }

  std::string out;
  // Faults give exit code 1; code 2 is kept for bad usage. The last expected line has no trailing
  // dots, so it can be looked for as it is.
  EXPECT_EQ(RunTool({"check", dir.path().string()}, &out), 1);
  EXPECT_THAT(out, ::testing::HasSubstr(expected.back() + "\n"));
}

TEST(Checker, FolderWithoutPacksIsAFault) {
  const TempDir dir;
  // A pack numbered 2 doesn't help: without 1.json the count is 0, and that is itself reported as
  // a fault.
  WriteText(dir.path() / "2.json", "{}");
  const FolderCheck result = CheckFolder(dir.path());
  EXPECT_EQ(result.packs, 0);
  EXPECT_THAT(result.faults,
              ::testing::ElementsAre((dir.path() / "1.json").string() + ": missing, the folder holds no packs"));
  // A folder that doesn't exist is a failed check as well, not a usage error.
  EXPECT_EQ(RunTool({"check", (dir.path() / "nowhere").string()}), 1);
}

TEST(CommandLine, BadUsageExitsWithTwoAndOneUsageLine) {
  // Seeds must be whole, non-negative and fit 64 bits, which the 23-digit one doesn't. Runs is an
  // option of tune and is refused for generate, while tune also needs recipes, at least one run,
  // and a level range that starts at 1 or later and doesn't run backwards.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"check"},
      {"check", "a", "b"},
      {"frobnicate"},
      {"generate"},
      {"generate", "--seed", "1"},
      {"generate", "--out", "/tmp/x"},
      {"generate", "--seed", "-1", "--out", "/tmp/x"},
      {"generate", "--seed", "12abc", "--out", "/tmp/x"},
      {"generate", "--seed", "99999999999999999999999", "--out", "/tmp/x"},
      {"generate", "--seed", "1", "--out"},
      {"generate", "--seed", "1", "--out", "/tmp/x", "--colour", "red"},
      {"generate", "--seed", "1", "--out", "/tmp/x", "--runs", "5"},
      {"tune", "--seed", "1", "--out", "/tmp/x"},
      {"tune", "--seed", "1", "--out", "/tmp/x", "--recipes", "/tmp/r", "--runs", "0"},
      {"tune", "--seed", "1", "--out", "/tmp/x", "--recipes", "/tmp/r", "--levels", "9-3"},
      {"tune", "--seed", "1", "--out", "/tmp/x", "--recipes", "/tmp/r", "--levels", "0-3"},
      {"tune", "--seed", "1", "--out", "/tmp/x", "--recipes", "/tmp/r", "--jobs"},
  };
  for (const auto& args : bad) {
    std::string out, err;
    EXPECT_EQ(RunTool(args, &out, &err), 2) << ::testing::PrintToString(args);
    // MatchesRegex has to match the whole text, so a second line on the error stream would fail
    // here.
    EXPECT_THAT(err, ::testing::MatchesRegex("usage: [^\n]*\n")) << ::testing::PrintToString(args);
    EXPECT_EQ(out, "");
  }
}

TEST(CommandLine, UnwritableOutputIsAFailureNotAUsageError) {
  const TempDir dir;
  // A plain file stands where a parent folder is needed, so creating the folder fails whatever
  // rights the test runs with.
  WriteText(dir.path() / "file", "x");
  std::string err;
  EXPECT_EQ(RunTool({"generate", "--seed", "1", "--out", (dir.path() / "file" / "sub").string()}, nullptr, &err), 1);
  EXPECT_THAT(err, ::testing::HasSubstr("cannot create folder"));
}

}  // namespace
}  // namespace brisolia::levelgen
