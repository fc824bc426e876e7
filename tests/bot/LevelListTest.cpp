// Level lists as the bot and the tuner read them, from the command line or from a file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LevelList.h"

namespace brisolia::testing {
namespace {

using bot::ParseLevelList;

TEST(LevelList, ReadsNumbersRangesAndFiles) {
  struct Case {
    std::string text;
    // nullopt means the text was refused; a text that names no level is refused too, rather than
    // read as an empty list.
    std::optional<std::vector<int>> levels;
  };
  // Commas, spaces and line ends all separate entries, and # drops the rest of its line. Both ends
  // of the range are tried: 720 passes, 0 and 721 do not.
  const std::vector<Case> cases = {
      {"5", std::vector<int>{5}},
      {"1-3", std::vector<int>{1, 2, 3}},
      {"20,21,30-32", std::vector<int>{20, 21, 30, 31, 32}},
      {"# misses\n70\n330 340\r\n610-611 # the last\n", std::vector<int>{70, 330, 340, 610, 611}},
      {"720", std::vector<int>{720}},
      {"", std::nullopt},
      {"# nothing but a comment\n", std::nullopt},
      {"0", std::nullopt},
      {"721", std::nullopt},
      {"5-3", std::nullopt},
      {"1-", std::nullopt},
      {"3x", std::nullopt},
      {"1--4", std::nullopt},
      {"a,b", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLevelList(c.text), c.levels) << '"' << c.text << '"';
  }
  // The second argument lowers the highest level to 20.
  EXPECT_EQ(ParseLevelList("30", 20), std::nullopt);
}

}  // namespace
}  // namespace brisolia::testing
