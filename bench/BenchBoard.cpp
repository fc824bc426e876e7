// One tap on a group of 20 gems: the blast (DestroyGems), the column pass and the refill.
// The physics step and the frame loop are left out. Goal: under 50 us.
// BM_TapOnBoardOfSize/k: the same tap on a board k times as wide and tall (k * k times the cells):
// how a tap's cost grows with the board (the first tap after a layout, which makes the cell map).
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

// On an 8 x 9 board rows 0 and 1 and the left half of row 2 hold value 0 (20 gems), on a wider
// board the same 20 cells at its bottom left; the rest has no equal neighbours.
LevelData GroupOf20(CellPos size) {
  LevelData data;
  for (int y = 0; y < size.y; ++y) {
    std::vector<int> row;
    for (int x = 0; x < size.x; ++x) {
      const bool group = (y < 2 && x < 8) || (y == 2 && x < 4);
      row.push_back(group ? 0 : (x + 2 * y) % 5 + 1);
    }
    data.values.push_back(row);
  }
  return data;
}

void TapGroupOf20(benchmark::State& st, int scale) {
  EngineConfig config;
  config.assetsDir = BRISOLIA_ASSETS_DIR;
  config.randomSeed = 3;
  Engine engine(config);
  auto& state = engine.CreateObject("State").AddComponent<State>();
  BuildClickFx(engine);
  BuildBoard(engine, nullptr);
  auto& grid = *Grid::Singleton;
  grid.size = {8 * scale, 9 * scale};
  const size_t cells = static_cast<size_t>(grid.size.x * grid.size.y);
  const LevelData level = GroupOf20(grid.size);
  state.Init(level);
  engine.Advance(2.0);
  auto& fx = *ClickFx::Singleton;

  for (auto _ : st) {
    grid.TryDestroyGem(*grid.GetGem({0, 0}));
    grid.CalcFalling();

    st.PauseTiming();
    if (grid.gems.size() != cells) st.SkipWithError("the tap did not blast and refill the group");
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
  st.counters["cells"] = static_cast<double>(cells);
}

void BM_TapGroupOf20(benchmark::State& st) { TapGroupOf20(st, 1); }
BENCHMARK(BM_TapGroupOf20)->Unit(benchmark::kMicrosecond);

void BM_TapOnBoardOfSize(benchmark::State& st) { TapGroupOf20(st, static_cast<int>(st.range(0))); }
BENCHMARK(BM_TapOnBoardOfSize)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brisolia
