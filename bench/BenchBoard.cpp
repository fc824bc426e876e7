// One tap on a group of 20 gems: the blast (DestroyGems), the column pass and the refill.
// The physics step and the frame loop are left out. Goal: under 50 us.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/ClickFx.h"
#include "board/Gem.h"
#include "board/Grid.h"
#include "levels/LevelData.h"
#include "levels/State.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "scene/BoardTemplates.h"

namespace brisolia {
namespace {

// Rows 0 and 1 and the left half of row 2 hold value 0 (20 gems); the rest has no equal neighbours.
LevelData GroupOf20() {
  LevelData data;
  for (int y = 0; y < 9; ++y) {
    std::vector<int> row;
    for (int x = 0; x < 8; ++x) row.push_back(y < 2 || (y == 2 && x < 4) ? 0 : (x + 2 * y) % 5 + 1);
    data.values.push_back(row);
  }
  return data;
}

void BM_TapGroupOf20(benchmark::State& st) {
  EngineConfig config;
  config.assetsDir = BRISOLIA_ASSETS_DIR;
  config.randomSeed = 3;
  Engine engine(config);
  auto& state = engine.CreateObject("State").AddComponent<State>();
  BuildClickFx(engine);
  BuildBoard(engine, nullptr);
  auto& grid = *Grid::Singleton;
  const LevelData level = GroupOf20();
  state.Init(level);
  engine.Advance(2.0);
  auto& fx = *ClickFx::Singleton;

  for (auto _ : st) {
    grid.TryDestroyGem(*grid.GetGem({0, 0}));
    grid.CalcFalling();

    st.PauseTiming();
    if (grid.gems.size() != 72) st.SkipWithError("the tap did not blast and refill the group");
    // A game holds a handful of bursts at a time, not thousands.
    for (auto& burst : fx.list)
      if (burst) engine.Destroy(burst->gameObject());
    fx.list.clear();
    grid.Clear();
    engine.Step(1.0 / 60);
    grid.Init(level.values, false);
    state.AddMoves(1);
    engine.Step(1.0 / 60);
    st.ResumeTiming();
  }
}
BENCHMARK(BM_TapGroupOf20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brisolia
