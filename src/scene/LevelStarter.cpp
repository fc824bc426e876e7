/*
 * Shows the board, then starts the stored level in State, unless the level, Grid or State is
 * missing.
 */
#include "scene/LevelStarter.h"

#include "board/Grid.h"
#include "levels/LevelStore.h"
#include "levels/State.h"

namespace brisolia {

void LevelStarter::Start() {
  auto& store = LevelStore::Singleton();
  if (!store.HasLevel() || !Grid::Singleton || !State::Singleton) return;
  Grid::Singleton->Show(0.3f);
  State::Singleton->Init(store.GetLevel());
}

}  // namespace brisolia
