// A frame of the engine: 100 moving sprites and 30 labels, update and draw-list build.
#include <benchmark/benchmark.h>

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
  engine.camera().orthographicSize = 9.6f;
  for (int i = 0; i < 100; ++i) {
    auto& o = engine.CreateObject("sprite");
    o.localPosition = {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 1};
    auto& s = o.AddComponent<SpriteRenderer>();
    s.sprite = "Sprites/Gems/gem" + std::to_string(i % 6);
    s.sortingOrder = i % 3;
    Tween::MoveY(o, 20, 1000);
  }
  auto& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < 30; ++i) {
    auto& o = engine.CreateObject("label", &canvas);
    o.AddComponent<RectTransform>().Anchor({0.5f, 0}, {0, 60.f * i}, {600, 60});
    o.AddComponent<Label>().text = "<size=40>Level</size> " + std::to_string(i);
  }
  DrawList list;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    engine.BuildDrawList(list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
