#include "scene/GreedyBot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/Gem.h"
#include "board/Grid.h"
#include "levels/State.h"
#include "platform/Engine.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/UiSystem.h"
#include "scene/Scenes.h"
#include "screens/GameOver.h"
#include "screens/Modal.h"
#include "screens/OutOfMoves.h"

namespace brisolia {

GreedyBot::GreedyBot(Engine& engine) : engine_(engine) {}

namespace {
// Listing the buttons walks the whole interface: look only while a window is up.
bool IsOpen(const Ref<Modal>& modal) {
  auto* m = modal.get();
  auto* panel = m ? m->modal.get() : nullptr;
  return panel && panel->gameObject().activeInHierarchy();
}
}  // namespace

bool GreedyBot::ClickIn(const Component* window, const char* button) {
  // Only the window's own tree is walked: the rest of the interface holds none of its buttons.
  // A path ends with "/button" only where the object's name ends with "button".
  const auto buttons = window ? engine_.ui().Buttons(window->gameObject(), button) : engine_.ui().Buttons(button);
  for (auto& b : buttons) {
    const std::string& p = b.path;
    const size_t n = std::strlen(button);
    if (p.size() <= n || !p.ends_with(button) || p[p.size() - n - 1] != '/') continue;
    b.button->Invoke();
    return true;
  }
  return false;
}

bool GreedyBot::TapLargestGroup() {
  Grid* grid = Grid::Singleton.get();
  if (!grid) return false;
  const int w = grid->size.x, h = grid->size.y, n = w * h;
  // Only a whole board: right after a blast its holes wait a moment for the fall (asked every
  // frame then, so it is counted before anything is laid out).
  // A blasted gem leaves the list at once and its refill comes a moment later: until then the
  // list alone tells that the board is not whole.
  if (grid->gems.size() + grid->emptyCells.size() < static_cast<size_t>(n)) return false;
  // The values by cell and the count of gems on the board, in one pass (a later gem of a cell
  // wins, as it would be read last). The board sits in a frame of -1 one cell wide, so that the
  // search needs no edge tests; a cell taken into a group is set to -1 as well.
  const int stride = w + 2;
  auto& values = values_;
  values.assign(static_cast<size_t>(stride * (h + 2)), -1);
  int placed = 0;
  for (auto& ref : grid->gems)
    if (Gem* gem = ref.get(); gem && gem->cell.x >= 0 && gem->cell.x < w && gem->cell.y >= 0 && gem->cell.y < h) {
      values[static_cast<size_t>((gem->cell.y + 1) * stride + gem->cell.x + 1)] = gem->value;
      ++placed;
    }
  if (placed + static_cast<int>(grid->emptyCells.size()) != n) return false;
  stack_.resize(static_cast<size_t>(n));  // each cell goes on it at most once
  int* const stack = stack_.data();
  int* const cells = values.data();
  int best = -1, bestSize = 1;
  // Cell order (row by row), so the first of the largest groups wins.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int start = (y + 1) * stride + x + 1;
      const int v = cells[start];
      if (v < 0) continue;
      // A lone cell is no group (a group of one never wins): nothing to search.
      if (cells[start - 1] != v && cells[start + 1] != v && cells[start - stride] != v && cells[start + stride] != v)
        continue;
      int size = 0, top = 0;
      stack[top++] = start;
      cells[start] = -1;
      auto visit = [&](int j) {
        if (cells[j] == v) {
          cells[j] = -1;
          stack[top++] = j;
        }
      };
      while (top > 0) {
        const int i = stack[--top];
        ++size;
        visit(i - 1);
        visit(i + 1);
        visit(i - stride);
        visit(i + stride);
      }
      if (size > bestSize) bestSize = size, best = y * w + x;
    }
  if (best < 0) return false;
  auto pixel = CellToPixel(engine_, best % w, best / w);
  if (!pixel) return false;
  engine_.input().DeliverTap(*pixel);
  return true;
}

GreedyBot::Result GreedyBot::PlayLevel(double maxSeconds) {
  Result result;
  const double until = engine_.time() + maxSeconds;
  bool playing = false;  // a level of this call is on the board
  bool started = false;  // the menu's start button was clicked
  double noGroupSince = -1;
  double nextTap = engine_.time();
  while (engine_.time() < until) {
    State* state = State::Singleton.get();
    const bool live = state && state->isActiveAndEnabled() && !state->gameOver() && state->moves() > 0 &&
                      Grid::Singleton && Grid::Singleton->container;
    if (live) {
      playing = true;
      if (engine_.time() < nextTap) {
        // looking at the board
      } else if (TapLargestGroup()) {
        ++result.taps;
        noGroupSince = -1;
        nextTap = engine_.time() + tapEvery;
      } else if (noGroupSince < 0) {
        noGroupSince = engine_.time();
      } else if (engine_.time() - noGroupSince > 5) {
        result.stuck = true;
        return result;
      }
    } else if (GameOver* end = GameOver::Singleton.get(); end && IsOpen(end->modal)) {
      if (ClickIn(end, "continueButton")) {
        result.won = true;
        return result;
      }
      if (playing && ClickIn(end, "restartButton")) return result;
    } else if (OutOfMoves* offer = OutOfMoves::Singleton.get(); offer && IsOpen(offer->modal)) {
      ClickIn(offer, "closeButton");
    } else if (!playing && !started) {
      started = ClickIn(nullptr, "startButton");
    }
    if (skipQuietFrames) {
      // Never over the frame of the next tap: the frame-by-frame player taps there.
      const long skipped = engine_.SkipQuietFrames(live && nextTap > engine_.time() ? std::min(until, nextTap) : until);
      result.skipped += skipped;
      result.frames += skipped;
    }
    engine_.Step(1.0 / 60);
    ++result.frames;
  }
  result.stuck = true;
  return result;
}

}  // namespace brisolia
