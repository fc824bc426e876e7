/*
 * Feeds single lines of text to the script parser and checks the outcome: either a command whose
 * kind tells which of its fields were filled in, or an empty result with a message in the error
 * string. The commands are parsed but not carried out, so no game is needed.
 */
#include "app/ScriptCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisolia {
namespace {

TEST(ScriptCommand, ReadsEachCommandWithItsArguments) {
  std::string error;
  // Spaces at either end and runs of spaces between words do not count, so this is just the two
  // words advance and 1.5.
  auto c = ScriptCommand::Parse("  advance   1.5 ", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->kind, ScriptCommand::Kind::Advance);
  EXPECT_DOUBLE_EQ(c->seconds, 1.5);
  // Both coordinates are the highest accepted: 540 across and 960 down are refused in the next
  // test.
  c = ScriptCommand::Parse("tap 539 959", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->kind, ScriptCommand::Kind::Tap);
  EXPECT_EQ(c->x, 539);
  EXPECT_EQ(c->y, 959);
  c = ScriptCommand::Parse("tap-cell 7 8", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->kind, ScriptCommand::Kind::TapCell);
  EXPECT_EQ(c->x, 7);
  c = ScriptCommand::Parse("click menu/startButton", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "menu/startButton");
  c = ScriptCommand::Parse("seed -2147483648", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->seed, -2147483648LL);
  EXPECT_EQ(ScriptCommand::Parse("state", error)->kind, ScriptCommand::Kind::State);
  EXPECT_EQ(ScriptCommand::Parse("quit", error)->kind, ScriptCommand::Kind::Quit);
  EXPECT_EQ(ScriptCommand::Parse("back", error)->kind, ScriptCommand::Kind::Back);
}

// Some of these guard against silent conversions: 4294967296 cut to 32 bits would become cell 0,
// and strtod would accept nan, inf, 0x10 and 1e2. Empty and blank lines are errors too, not
// commands that do nothing.
TEST(ScriptCommand, ExtraWordsAndNumbersOutOfRangeAreErrors) {
  for (const char* line : {"quit now",
                           "state extra",
                           "back twice",
                           "tap-cell 4294967296 4294967296",
                           "tap-cell -1 0",
                           "tap-cell 0 2147483648",
                           "tap 540 0",
                           "tap 0 960",
                           "tap -1 5",
                           "tap 1 2 3",
                           "seed 4294967296",
                           "seed 1.5",
                           "advance nan",
                           "advance inf",
                           "advance -1",
                           "advance 86401",
                           "advance 1 2",
                           "click",
                           "click a b",
                           "advance 0x10",
                           "tap 1e2 5",
                           "",
                           "   ",
                           "fly away"}) {
    SCOPED_TRACE(line);
    std::string error;
    EXPECT_FALSE(ScriptCommand::Parse(line, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace brisolia
