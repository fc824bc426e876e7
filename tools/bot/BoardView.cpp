/*
 * Finds the groups of equal neighbouring gems on a board picture by flood fill. Cells are tried
 * column by column from the bottom, and a shared seen map keeps each gem in a single group. Holes
 * and free cells have negative values and are skipped.
 */
#include "BoardView.h"

#include <algorithm>

namespace brisolia::bot {

bool BoardView::Full() const { return std::find(values.begin(), values.end(), kFree) == values.end(); }

std::vector<Group> FindGroups(const BoardView& board, const std::vector<char>& open) {
  const int w = board.width, h = board.height;
  std::vector<char> seen(board.values.size(), 0);
  std::vector<Group> groups;
  std::vector<int> stack;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      const int start = y * w + x;
      const int value = board.values[start];
      if (seen[start] || value < 0) continue;
      Group g;
      g.value = value;
      stack.assign(1, start);
      // Cells are marked when pushed, not when popped, so a cell reached from two neighbours is
      // not listed twice.
      seen[start] = 1;
      while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        g.cells.push_back(c);
        const int cx = c % w, cy = c / w;
        const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
          const int i = n[1] * w + n[0];
          if (!seen[i] && board.values[i] == value) {
            seen[i] = 1;
            stack.push_back(i);
          }
        }
      }
      if (g.cells.size() < 2) continue;
      // Values beyond the end of open count as closed, so an empty vector leaves targetGems at 0.
      const bool wanted = value < static_cast<int>(open.size()) && open[value];
      if (wanted)
        for (int c : g.cells) g.targetGems += board.targets[c] ? 1 : 0;
      groups.push_back(std::move(g));
    }
  }
  return groups;
}

}  // namespace brisolia::bot
