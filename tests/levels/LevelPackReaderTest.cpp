/*
 * Feeds JSON text and hand-built packs to LevelPackReader and compares the packs and fault lists
 * that come back. Read checks structure and value ranges and returns either a pack or faults;
 * Diagnose looks at a pack already in memory for wrong counts and for targets that can't be
 * reached; Analyze does both on raw text. A fault carries the level's index in the file, counted
 * from 0, or -1 when it concerns the whole pack. Most messages are compared in full, so rewording
 * one in the reader means changing it here too.
 */
#include "levels/LevelPackReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisolia {

// Readable failure output for fault lists.
void PrintTo(const PackFault& f, std::ostream* os) { *os << "{" << f.level << ", \"" << f.reason << "\"}"; }

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A 2 x 2 board with three gem kinds keeps the fixtures readable.
const PackRules tiny{2, 2, 3};

// The unknown key "other" is ignored and the hole -1 is accepted. In the second level only the
// last two rows and first two columns are on the board, that is 1, 1 and 0, 2; the 9, -7, 7 and 5
// around them would be faults inside it.
TEST(LevelPackReader, GoodPackComesOutInStoreOrder) {
  // The second level has a row above the board and a column beyond it: kept, never checked.
  const auto result = LevelPackReader::Read(R"({"levelsCount": 2, "other": true, "levels": [
      {"values": [[0, 1], [2, -1]], "targets": [0, 2]},
      {"values": [[9, -7, 9], [1, 1, 7], [0, 2, 5]], "targets": [2, 1]}]})",
                                            tiny);
  ASSERT_THAT(result.faults, IsEmpty());
  // Stops the test here when there is no pack, as the lines below dereference it.
  ASSERT_TRUE(result.pack);
  EXPECT_EQ(result.pack->levelsCount, 2);
  ASSERT_EQ(result.pack->levels.size(), 2u);
  // Last level of the file first, bottom row first, targets in file order.
  EXPECT_EQ(result.pack->levels[0].values, (std::vector<std::vector<int>>{{0, 2, 5}, {1, 1, 7}, {9, -7, 9}}));
  EXPECT_EQ(result.pack->levels[0].targets, (std::vector<int>{2, 1}));
  EXPECT_EQ(result.pack->levels[1].values, (std::vector<std::vector<int>>{{2, -1}, {0, 1}}));
  EXPECT_EQ(result.pack->levels[1].targets, (std::vector<int>{0, 2}));
}

// One malformed pack with the exact faults it must give. The name becomes part of the test's name,
// so it has to be unique and may hold only letters, digits and underscores. The text must be a
// string literal or live as long, because only the pointer is stored.
struct FaultCase {
  const char* name;
  const char* text;
  std::vector<PackFault> faults;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure instead of the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ReaderFaults : public ::testing::TestWithParam<FaultCase> {};

// One fault is enough to withhold the whole pack, even if other levels in it are good. The lists
// are compared as vectors, so the order of the faults counts as well.
TEST_P(ReaderFaults, NoPackAndEveryFaultNamed) {
  const auto result = LevelPackReader::Read(GetParam().text, tiny);
  EXPECT_FALSE(result.pack);
  EXPECT_EQ(result.faults, GetParam().faults);
}

// Level fixtures: L(values, targets) inside a pack that is otherwise fine.
#define PACK(levels) R"({"levelsCount": 1, "levels": [)" levels "]}"
// These are macros because adjacent string literals are joined at compile time. GOOD_VALUES is a
// bare member without braces, so a case can leave "targets" out or append its own.
#define GOOD_VALUES R"("values": [[0, 1], [1, 2]])"

// Indices in the messages follow the file, not the store: values[1] is the bottom row of a two-row
// level. With three gem kinds a board cell may be -1..2 and a target 0..2, as a hole can't be
// collected. The count 4294967296 is 2^32, which cut down to 32 bits would become 0 and match the
// empty level list, so it has to be caught before narrowing. In BoardAllEmpty the row [0, 1] lies
// above the board, so its gems don't help.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderFaults,
    ::testing::Values(FaultCase{"NotAnObject", "[1, 2]", {{-1, "the pack must be a JSON object, found array"}}},
                      FaultCase{"NoLevelsCount", R"({"levels": []})", {{-1, "missing \"levelsCount\""}}},
                      FaultCase{"NoLevels", R"({"levelsCount": 0})", {{-1, "missing \"levels\""}}},
                      FaultCase{"CountIsText",
                                R"({"levelsCount": "1", "levels": []})",
                                {{-1, "\"levelsCount\" must be an integer, found string"}}},
                      FaultCase{"CountIsFraction",
                                R"({"levelsCount": 1.0, "levels": []})",
                                {{-1, "\"levelsCount\" must be an integer, found non-integer number 1.0"}}},
                      FaultCase{"CountTooLarge",
                                R"({"levelsCount": 4294967296, "levels": []})",
                                {{-1, "\"levelsCount\" is 4294967296, too large for an integer"}}},
                      FaultCase{"CountTooSmall",
                                R"({"levelsCount": -4294967296, "levels": []})",
                                {{-1, "\"levelsCount\" is -4294967296, too large for an integer"}}},
                      FaultCase{"LevelsIsObject",
                                R"({"levelsCount": 0, "levels": {}})",
                                {{-1, "\"levels\" must be an array, found object"}}},
                      FaultCase{"LevelIsNumber", PACK("7"), {{0, "level must be an object, found number"}}},
                      FaultCase{"NoValues", PACK(R"({"targets": [0]})"), {{0, "missing \"values\""}}},
                      FaultCase{"NoTargets", PACK("{" GOOD_VALUES "}"), {{0, "missing \"targets\""}}},
                      FaultCase{"ValuesIsText",
                                PACK(R"({"values": "01", "targets": [0]})"),
                                {{0, "\"values\" must be an array, found string"}}},
                      FaultCase{"TargetsIsNumber",
                                PACK("{" GOOD_VALUES R"(, "targets": 0})"),
                                {{0, "\"targets\" must be an array, found number"}}},
                      FaultCase{"TooFewRows",
                                PACK(R"({"values": [[0, 1]], "targets": [0]})"),
                                {{0, "\"values\" has 1 rows, the board needs 2"}}},
                      FaultCase{"BottomRowShort",
                                PACK(R"({"values": [[0, 1], [1]], "targets": [0]})"),
                                {{0, "values[1] has 1 entries, the board needs 2"}}},
                      FaultCase{"RowIsNumber",
                                PACK(R"({"values": [[0, 1], 5], "targets": [0]})"),
                                {{0, "values[1] must be an array, found number"}}},
                      FaultCase{"EntryIsNull",
                                PACK(R"({"values": [[0, null], [1, 2]], "targets": [0]})"),
                                {{0, "values[0][1] must be an integer, found null"}}},
                      FaultCase{"EntryIsFraction",
                                PACK(R"({"values": [[0, 1], [1.5, 2]], "targets": [0]})"),
                                {{0, "values[1][0] must be an integer, found non-integer number 1.5"}}},
                      // Unread rows still hold integers: the pack keeps them.
                      FaultCase{"UnreadEntryIsText",
                                PACK(R"({"values": [["x"], [0, 1], [1, 2]], "targets": [0]})"),
                                {{0, "values[0][0] must be an integer, found string"}}},
                      FaultCase{"GemBelowHole",
                                PACK(R"({"values": [[0, 1], [-2, 2]], "targets": [0]})"),
                                {{0, "values[1][0] is -2, a gem value must be -1..2"}}},
                      FaultCase{"GemPastKinds",
                                PACK(R"({"values": [[0, 3], [1, 2]], "targets": [0]})"),
                                {{0, "values[0][1] is 3, a gem value must be -1..2"}}},
                      FaultCase{"TargetPastKinds",
                                PACK("{" GOOD_VALUES R"(, "targets": [0, 3]})"),
                                {{0, "targets[1] is 3, a target must be 0..2"}}},
                      FaultCase{"TargetIsHole",
                                PACK("{" GOOD_VALUES R"(, "targets": [-1]})"),
                                {{0, "targets[0] is -1, a target must be 0..2"}}},
                      FaultCase{"TargetIsText",
                                PACK("{" GOOD_VALUES R"(, "targets": ["0"]})"),
                                {{0, "targets[0] must be an integer, found string"}}},
                      // Nothing to tap: starting it would spend a health for nothing.
                      FaultCase{"BoardAllEmpty",
                                PACK(R"({"values": [[0, 1], [-1, -1], [-1, -1]], "targets": [0]})"),
                                {{0, "the board has no gem"}}},
                      // Every fault is listed, across levels and within one level, in file order.
                      FaultCase{"AllFaultsListed",
                                R"({"levelsCount": true, "levels": [
                      {"values": [[0, 1], [1, 2]], "targets": [0]},
                      {"values": [[4, 1], [1]], "targets": [5]},
                      {"values": [[0, 1], [1, 2]]}]})",
                                {{-1, "\"levelsCount\" must be an integer, found boolean"},
                                 {1, "values[0][0] is 4, a gem value must be -1..2"},
                                 {1, "values[1] has 1 entries, the board needs 2"},
                                 {1, "targets[0] is 5, a target must be 0..2"},
                                 {2, "missing \"targets\""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second line holds 12 characters, so the text ends where column 13 would be. Matching only
// the start leaves the rest of the parser's message free to change.
TEST(LevelPackReader, BadJsonNamesWhereItBroke) {
  const auto result = LevelPackReader::Read("{\"levelsCount\": 30,\n \"levels\": [", tiny);
  EXPECT_FALSE(result.pack);
  ASSERT_EQ(result.faults.size(), 1u);
  EXPECT_EQ(result.faults[0].level, -1);
  EXPECT_THAT(result.faults[0].reason, ::testing::StartsWith("not valid JSON: parse error at line 2, column 13"));
}

// The explicit length 3 keeps the leading NUL byte in the string; without it the text would end
// before its first character. The 100000 open brackets check that deep nesting ends in a fault and
// doesn't exhaust the stack. Each text must give exactly one fault.
TEST(LevelPackReader, EmptyAndGarbageTextAreFaultsNotCrashes) {
  for (const std::string& text : {std::string(), std::string("\0\xff{", 3), std::string(100000, '[')}) {
    const auto result = LevelPackReader::Read(text, tiny);
    EXPECT_FALSE(result.pack);
    EXPECT_EQ(result.faults.size(), 1u);
  }
}

// The numbers are well-formed JSON but exceed what a double can hold, about 1.8e308. The parser's
// error comes first: "52e2555" and the array are reported as invalid JSON, not as a pack that
// isn't an object. Analyze stops at that single fault too.
TEST(LevelPackReader, NumbersOutOfRangeAreFaultsNotCrashes) {
  for (const char* text : {R"({"levelsCount": 1e999, "levels": []})", "52e2555", R"([-1e400])"}) {
    SCOPED_TRACE(text);
    const auto result = LevelPackReader::Read(text, tiny);
    EXPECT_FALSE(result.pack);
    ASSERT_EQ(result.faults.size(), 1u);
    EXPECT_THAT(result.faults[0].reason, ::testing::StartsWith("not valid JSON: "));
    EXPECT_EQ(LevelPackReader::Analyze(text, 1, tiny).size(), 1u);
  }
}

// values[y][x], bottom row first, as the store holds them.
LevelData Level(std::vector<std::vector<int>> values, std::vector<int> targets = {0}) {
  // Both vectors are taken by value and moved into the level. The default target 0 suits tests
  // that look only at the board.
  return LevelData{std::move(values), std::move(targets)};
}

// The refill list holds the distinct gem values of the board in the order they are first met,
// walking each column from the bottom up, left column first. If there are exactly three, the
// smallest value not among them is added. For {{0, 1}, {2, 2}} the left column gives 0, 2 and the
// right one adds 1, then 3 joins as the smallest missing: 0, 2, 1, 3.
TEST(LevelPackReader, RefillValues) {
  // Six kinds, so that boards here can use values up to 5.
  const PackRules rules{2, 2, 6};
  struct Case {
    std::vector<std::vector<int>> values;
    std::vector<int> refill;
  };
  const std::vector<Case> cases = {
      {{{0, 1}, {2, 2}}, {0, 2, 1, 3}},             // three values: the smallest missing one joins
      {{{2, 4}, {2, 1}}, {2, 4, 1, 0}},             // ... which may be 0
      {{{0, 5}, {2, 0}}, {0, 2, 5, 1}},             // ... or a gap in the middle
      {{{0, 1}, {2, 3}}, {0, 2, 1, 3}},             // four: column by column, bottom to top
      {{{4, 4}, {4, -1}}, {4}},                     // one value stays alone; holes are no value
      {{{1, -1}, {-1, 5}}, {1, 5}},                 // two stay two
      {{{0, 0, 3}, {1, 1, 4}, {5, 2, 2}}, {0, 1}},  // the third row and column lie outside the board
  };
  // The loop runs by index so that a failure can name its case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(LevelPackReader::RefillValues(Level(cases[i].values), rules), cases[i].refill) << "case " << i;
  }
}

// Faults are numbered as in the file while the pack is stored last level first, so levels[0] is
// reported as level 2 and levels[2] as level 0. Diagnose doesn't repeat the range check of Read:
// targets 3 and 4 lie past the three kinds of these rules, yet 3 passes because refill brings it,
// and only 4 is reported.
TEST(LevelPackReader, Diagnoses) {
  // Level 0: can collect 0 and 1 only. Level 1: three colours, so 3 comes by refill.
  // Level 2: no targets. Levels are given in the store's order (file's last first).
  LevelPack pack;
  // Matches the three levels below, so the only count fault is the one against the 30 levels a
  // pack should have.
  pack.levelsCount = 3;
  pack.levels = {Level({{0, 1}, {1, 1}}, {}), Level({{0, 1}, {2, 2}}, {3, 4}), Level({{0, 1}, {1, 0}}, {1, 2, 0, 5})};
  EXPECT_THAT(LevelPackReader::Diagnose(pack, 7, tiny),
              ElementsAre(PackFault{-1, "Invalid levels count (3/30) in 7.json"},
                          PackFault{0, "target 2 can never be collected, refill brings only 0, 1"},
                          PackFault{0, "target 5 can never be collected, refill brings only 0, 1"},
                          PackFault{1, "target 4 can never be collected, refill brings only 0, 2, 1, 3"},
                          PackFault{2, "no targets"}));
}

// Builds a pack whose levels are all sound: the board holds 0 and 1 and the target is 1. Whatever
// faults come back can then only concern the counts.
std::string PackOf(int levels, int levelsCount) {
  std::string text = "{\"levelsCount\": " + std::to_string(levelsCount) + ", \"levels\": [";
  for (int i = 0; i < levels; ++i)
    text += std::string(i ? "," : "") + R"({"values": [[0, 1], [1, 0]], "targets": [1]})";
  return text + "]}";
}

// Two separate checks are at work. The first compares the number of levels with 30, the second
// compares `levelsCount` with the number of levels. So 29 levels declared as 29 fail only the
// first, 30 declared as 31 only the second, and 31 declared as 30 both, in that order.
TEST(LevelPackReader, CountMessages) {
  struct Case {
    int levels, levelsCount;
    std::vector<PackFault> faults;
  };
  const std::vector<Case> cases = {
      {30, 30, {}},
      {29, 29, {{-1, "Invalid levels count (29/30) in 12.json"}}},
      {30, 31, {{-1, "Invalid `levelsCount` attribute (30 != 31) in 12.json"}}},
      {31,
       30,
       {{-1, "Invalid levels count (31/30) in 12.json"},
        {-1, "Invalid `levelsCount` attribute (31 != 30) in 12.json"}}},
      {0, 0, {{-1, "Invalid levels count (0/30) in 12.json"}}},
  };
  for (const auto& c : cases) {
    const std::string text = PackOf(c.levels, c.levelsCount);
    EXPECT_EQ(LevelPackReader::Analyze(text, 12, tiny), c.faults)
        << c.levels << " levels, levelsCount " << c.levelsCount;
    // The game's own view of a read pack agrees.
    const auto read = LevelPackReader::Read(text, tiny);
    // A wrong count isn't a fault to Read; the pack is still handed out, and Diagnose reports the
    // mismatch.
    ASSERT_TRUE(read.pack);
    EXPECT_EQ(LevelPackReader::Diagnose(*read.pack, 12, tiny), c.faults);
  }
}

// The broken level still counts towards the totals, hence 3/30 and 3 != 2. The refill reads "1, 0"
// because the file's last row [1, 0] is the bottom one: the left column gives 1, then 0.
TEST(LevelPackReader, AnalyzeGoesOnPastBrokenLevels) {
  // Broken level 1 is only a structural fault; the good levels around it are still diagnosed,
  // and the result is grouped by level.
  const auto faults = LevelPackReader::Analyze(R"({"levelsCount": 2, "levels": [
      {"values": [[0, 1], [1, 0]], "targets": [2]},
      {"values": [[0, 1], [1, 0]], "targets": [7]},
      {"values": [[0, 1], [1, 0]], "targets": []}]})",
                                               3, tiny);
  EXPECT_THAT(faults, ElementsAre(PackFault{-1, "Invalid levels count (3/30) in 3.json"},
                                  PackFault{-1, "Invalid `levelsCount` attribute (3 != 2) in 3.json"},
                                  PackFault{0, "target 2 can never be collected, refill brings only 1, 0"},
                                  PackFault{1, "targets[0] is 7, a target must be 0..2"}, PackFault{2, "no targets"}));
}

// The stored index 1 is printed as level 2, and -1 drops the level part altogether.
TEST(LevelPackReader, FormatNamesFileAndLevelFromOne) {
  EXPECT_EQ(LevelPackReader::Format("Levels/3.json", {1, "no targets"}), "Levels/3.json: level 2: no targets");
  EXPECT_EQ(LevelPackReader::Format("3.json", {-1, "missing \"levels\""}), "3.json: missing \"levels\"");
}

}  // namespace
}  // namespace brisolia
