/*
 * Handles taps on the board for as long as the component is enabled. A tap that is not over the
 * interface, made while moves are left, is converted from screen to world to cell, and the gem
 * found there goes to the grid's TryDestroyGem. Awake copies the cell and board sizes from the
 * grid once, so the bounds check uses the size the grid had then.
 */
#include "board/GridInput.h"

#include <cmath>

#include "board/Grid.h"
#include "levels/State.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace brisolia {

void GridInput::Awake() {
  grid = gameObject().GetComponent<Grid>();
  if (auto* g = grid.get()) {
    cellSize = g->cellSize;
    gridSize = g->size;
  }
}

void GridInput::OnEnable() {
  Ref<GridInput> self = this;
  subscription_ = engine().input().Subscribe([self](const Tap& tap) {
    if (auto* input = self.get()) input->HandleFingerTap(tap);
  });
}

void GridInput::OnDisable() {
  if (subscription_) engine().input().Unsubscribe(subscription_);
  subscription_ = 0;
}

void GridInput::HandleFingerTap(const Tap& tap) {
  if (tap.overInterface) return;
  auto* state = State::Singleton.get();
  if (!state || state->moves() <= 0) {
    Log::Debug("board: tap with no moves left");
    return;
  }
  auto* g = grid.get();
  if (!g || !g->container) return;

  const Vec3 world = engine().camera().ScreenToWorld({tap.screenPosition.x, tap.screenPosition.y, 0});
  const Vec3 origin = g->container->position();
  // Shifting by half a cell puts the borders midway between centres: with cells 1 wide, a tap 1.4
  // right of the origin gives floor(1.9) = 1, one at 1.6 gives 2.
  const float h = cellSize / 2;
  // Each cell owns the square centred on it; floor sends points left of or below the board to -1.
  const int column = static_cast<int>(std::floor((world.x - origin.x + h) / cellSize));
  const int row = static_cast<int>(std::floor((world.y - origin.y + h) / cellSize));
  if (column < 0 || column >= gridSize.x || row < 0 || row >= gridSize.y) return;

  if (Gem* gem = g->GetGem({column, row})) g->TryDestroyGem(*gem);
  else Log::Debug("board: tap on ", column, ",", row, ": no gem there");
}

}  // namespace brisolia
