#pragma once
#include <optional>
#include <string>
#include <vector>

namespace brisolia::bot {

/// "1-720", "5", "1,3,10-20" -> 1-based level numbers in the order given; nullopt when malformed
/// or outside 1..`most`. Spaces and new lines separate entries like commas, so a file of level
/// numbers (one a line, '#' comments) reads the same way.
std::optional<std::vector<int>> ParseLevelList(const std::string& text, int most = 720);

}  // namespace brisolia::bot
