// A frame of the engine: 100 moving sprites and 30 labels, update and draw-list build.
#include <benchmark/benchmark.h>

#include "SpritesAndLabels.h"

#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

using namespace brisolia;

static void BM_EngineFrame(benchmark::State& state) {
  Engine engine{EngineConfig{}};
  bench::BuildSpritesAndLabels(engine);
  // Declared outside the loop so that each iteration fills the same object and its final contents
  // are still there for the counter below.
  DrawList list;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    engine.BuildDrawList(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  // Read once after the loop: the list's size after the last iteration, not divided by the number
  // of iterations.
  state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
