/*
 * Blasts the gems in the square around the bomb's cell when the piece starts, then destroys the
 * piece's own object. The cell has to be set before Start runs; BoosterFactory does so right after
 * instantiating.
 */
#include "boosters/Bomb.h"

#include "board/BoardFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

void Bomb::Start() {
  DestroyGemsInRadius();
  engine().Destroy(gameObject());
}

void Bomb::DestroyGemsInRadius() {
  auto* grid = Grid::Singleton.get();
  if (!grid) return;
  if (auto* fx = BoardFx::Singleton.get()) fx->Bomb(grid->GetWorldCellPosition(cell));
  grid->DestroyGems(GetGemsInRadius(1), false);
}

// Visits each cell of the square once, centre first, so no gem is listed twice: radius 1 gives 1 +
// 2 + 4 + 2 = 9 cells, radius 2 gives 25. Cells without a gem add nothing.
std::vector<Ref<Gem>> Bomb::GetGemsInRadius(int radius) const {
  std::vector<Ref<Gem>> list;
  const int x = cell.x, y = cell.y;
  GetGemAndAdd({x, y}, list);
  for (int i = 1; i <= radius; ++i) {
    GetGemAndAdd({x, y + i}, list);
    GetGemAndAdd({x, y - i}, list);
    for (int j = 1; j <= radius; ++j) {
      GetGemAndAdd({x + j, y + i}, list);
      GetGemAndAdd({x - j, y + i}, list);
      GetGemAndAdd({x + j, y - i}, list);
      GetGemAndAdd({x - j, y - i}, list);
    }
    GetGemAndAdd({x + i, y}, list);
    GetGemAndAdd({x - i, y}, list);
  }
  return list;
}

void Bomb::GetGemAndAdd(CellPos at, std::vector<Ref<Gem>>& list) const {
  if (auto* grid = Grid::Singleton.get())
    if (Gem* gem = grid->GetGem(at)) list.emplace_back(gem);
}

}  // namespace brisolia
