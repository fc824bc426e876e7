#pragma once
#include <vector>

namespace brisolia {

/// One level: its layout values[y][x] (row 0 at the bottom, -1 where there is no cell)
/// and the gem values to collect, in the order the header shows them.
struct LevelData {
  std::vector<std::vector<int>> values;
  std::vector<int> targets;
};

}  // namespace brisolia
