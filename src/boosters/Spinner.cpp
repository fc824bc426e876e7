/*
 * Clears from the grid each gem that shares the value of the one in the spinner's cell, then
 * removes the spinner itself. An empty cell or a missing grid skips straight to that removal.
 */
#include "boosters/Spinner.h"

#include "board/BoardFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "sound/SoundEffects.h"

namespace brisolia {

void Spinner::Start() {
  Grid* grid = Grid::Singleton.get();
  Gem* first = grid ? grid->GetGem(cell) : nullptr;
  if (first) {
    std::vector<Ref<Gem>> list{Ref<Gem>(first)};
    for (const auto& ref : grid->gems) {
      Gem* gem = ref.get();
      // The first gem is already in the list, so it is left out here and not handed over twice.
      if (gem && gem != first && gem->value == first->value) list.push_back(ref);
    }
    if (auto* fx = BoardFx::Singleton.get()) {
      // A streak from the spinner to each gem it takes, the farther ones a moment later.
      const Vec3 from = grid->GetWorldCellPosition(cell);
      fx->Pop("Sprites/Effects/spark", from, 0.6f, 2.4f, 0.3f);
      for (const auto& ref : list)
        if (Gem* gem = ref.get(); gem && gem != first) fx->Streak(from, gem->gameObject().position(), 0.16f);
      fx->Shake(0.06f, 0.25f);
      SoundEffects::Play(SoundEffects::Effect::Spinner);
    }
    // The effects come first because they read the list, which is moved away here.
    grid->DestroyGems(std::move(list), false);
  }
  engine().Destroy(gameObject());
}

}  // namespace brisolia
