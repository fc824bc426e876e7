#include "boosters/Spinner.h"

#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

void Spinner::Start() {
  Grid* grid = Grid::Singleton.get();
  Gem* first = grid ? grid->GetGem(cell) : nullptr;
  if (first) {
    std::vector<Ref<Gem>> list{Ref<Gem>(first)};
    for (const auto& ref : grid->gems) {
      Gem* gem = ref.get();
      if (gem && gem != first && gem->value == first->value) list.push_back(ref);
    }
    grid->DestroyGems(std::move(list), false);
  }
  engine().Destroy(gameObject());
}

}  // namespace brisolia
