/*
 * Runs ParseServerTime over a table of strings and compares each result with the expected number,
 * or with an empty optional where the text must be refused.
 */
#include "platform/TimeParse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brisolia {
namespace {

struct ParseCase {
  std::string body;
  // nullopt means the body must be refused, which keeps a refusal apart from a parsed 0.
  std::optional<int32_t> expected;
};

class ParseServerTimeTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseServerTimeTest, ReadsOnlyAWholeDecimalInt32) {
  EXPECT_EQ(ParseServerTime(GetParam().body), GetParam().expected) << "body: '" << GetParam().body << "'";
}

// One step past either int32 limit must be refused, not wrapped or clamped; the longest run of
// nines would overflow 64 bits too. The last case passes its length, 3, because a string built
// from the bare literal would stop at the NUL and become a valid "12".
INSTANTIATE_TEST_SUITE_P(
    Bodies, ParseServerTimeTest,
    testing::Values(ParseCase{"1700000000", 1700000000}, ParseCase{"1700000000\n", 1700000000},
                    ParseCase{"\r\n\t 1700000000 \r\n", 1700000000}, ParseCase{" 42 ", 42}, ParseCase{"+5", 5},
                    ParseCase{"-7", -7}, ParseCase{"0", 0}, ParseCase{"007", 7}, ParseCase{"2147483647", 2147483647},
                    ParseCase{"-2147483648", INT32_MIN}, ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt},
                    ParseCase{"abc", std::nullopt}, ParseCase{"12abc", std::nullopt}, ParseCase{"abc12", std::nullopt},
                    ParseCase{"1 2", std::nullopt}, ParseCase{"+", std::nullopt}, ParseCase{"-", std::nullopt},
                    ParseCase{"+-5", std::nullopt}, ParseCase{"- 5", std::nullopt}, ParseCase{"1.5", std::nullopt},
                    ParseCase{"0x10", std::nullopt}, ParseCase{"2147483648", std::nullopt},
                    ParseCase{"-2147483649", std::nullopt}, ParseCase{"99999999999", std::nullopt},
                    ParseCase{"999999999999999999999999999999", std::nullopt},
                    ParseCase{std::string("12\0", 3), std::nullopt}));

}  // namespace
}  // namespace brisolia
