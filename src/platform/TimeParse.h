#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace brisolia {

/// Reads the time server's answer: a decimal integer with an optional leading sign and
/// optional white space around it. Anything else, or a value outside int32, gives nullopt.
std::optional<int32_t> ParseServerTime(std::string_view body);

}  // namespace brisolia
