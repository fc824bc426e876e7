/*
 * Blows up the gem in the piece's own cell, effect first, then removes the piece even when the
 * cell held no gem.
 */
#include "boosters/Dynamite.h"

#include "board/BoardFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

void Dynamite::Start() {
  if (auto* grid = Grid::Singleton.get())
    if (Gem* gem = grid->GetGem(cell)) {
      if (auto* fx = BoardFx::Singleton.get()) fx->Dynamite(grid->GetWorldCellPosition(cell));
      grid->DestroyGems({Ref<Gem>(gem)}, false);
    }
  engine().Destroy(gameObject());
}

}  // namespace brisolia
