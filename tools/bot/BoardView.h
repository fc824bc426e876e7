#pragma once
#include <vector>

namespace brisolia::bot {

/// What a player sees of a settled board: a value and a target flag per cell, row 0 at the bottom.
/// The bot decides from this picture; the game itself resolves every tap.
struct BoardView {
  static constexpr int kNoCell = -2;  ///< a layout hole: no tile, never filled
  static constexpr int kFree = -1;    ///< an existing cell whose gem is gone

  int width = 0, height = 0;
  std::vector<int> values;    ///< width * height, index y * width + x
  std::vector<char> targets;  ///< the gem there is a target gem

  int At(int x, int y) const { return values[y * width + x]; }
  bool IsTarget(int x, int y) const { return targets[y * width + x] != 0; }
  bool Full() const;
};

/// A 4-connected group of two or more equal gems, its cells in scan order.
struct Group {
  std::vector<int> cells;  ///< indexes y * width + x
  int value = 0;
  int targetGems = 0;  ///< target gems in the group whose target is still open
};

/// Every group of two or more, in scan order of their first cell (column-major, bottom up).
/// `open[v]` says whether a target of value v still needs gems; it may be empty.
std::vector<Group> FindGroups(const BoardView& board, const std::vector<char>& open);

}  // namespace brisolia::bot
