// A spinner blast over a full 8 x 9 board: the frame in which the piece fires
// (picking every gem of the value, the blast, the bursts, the header refresh).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/Gem.h"
#include "board/Grid.h"
#include "boosters/BoosterFactory.h"
#include "levels/LevelData.h"
#include "levels/State.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "scene/BoardTemplates.h"
#include "scene/LevelScreen.h"

using namespace brisolia;

namespace {

LevelData FullBoard() {
  LevelData data;
  for (int y = 0; y < 9; ++y) {
    std::vector<int> row;
    for (int x = 0; x < 8; ++x) row.push_back((x + 3 * y) % 6);  // no two equal neighbours
    data.values.push_back(row);
  }
  data.targets = {2};
  return data;
}

GameObject& MakeCanvas(Engine& engine, const char* name, int order) {
  auto& o = engine.CreateObject(name);
  o.AddComponent<Canvas>().sortingOrder = order;
  return o;
}

}  // namespace

static void BM_SpinnerBlast(benchmark::State& state) {
  EngineConfig config;
  config.assetsDir = BRISOLIA_ASSETS_DIR;
  config.preferences = std::make_shared<MemoryPreferenceStore>();
  config.preferences->SetInt("switch_sounds", 1);
  Engine engine(config);
  engine.camera().position = {4.02f, 3.2f, -10};
  engine.camera().orthographicSize = 9.6f;
  engine.CreateObject("State").AddComponent<State>();
  BuildClickFx(engine);
  BuildBoard(engine, nullptr);
  BuildLevelScreen(engine, MakeCanvas(engine, "CanvasGUI", 5), MakeCanvas(engine, "CanvasOverlay", 4), true);
  State::Singleton->Init(FullBoard());
  engine.Advance(2.0);

  size_t blasted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine.Advance(2.0);  // the refill brings the board back to full
    const size_t before = Grid::Singleton->gems.size();
    state.ResumeTiming();

    BoosterFactory::Singleton->Create(BoosterType::Spinner, {4, 4});
    engine.Step(1.0 / 60);

    state.PauseTiming();
    blasted += before - Grid::Singleton->gems.size();
    state.ResumeTiming();
  }
  state.counters["gems"] = benchmark::Counter(static_cast<double>(blasted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpinnerBlast)->Unit(benchmark::kMicrosecond);
