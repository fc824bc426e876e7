// A whole frame on the software renderer at 540 x 960: update, draw list, draw and present.
// Needs a display (run under Xvfb); skipped without one.
#include <benchmark/benchmark.h>

#include "SpritesAndLabels.h"

#include "backends/sdl/SdlBackend.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/TouchInput.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scene/Scenes.h"

using namespace brisolia;

namespace {

std::shared_ptr<SdlBackend> OpenWindow(benchmark::State& state) {
  SdlBackend::Options options;
  options.assetsDir = BRISOLIA_ASSETS_DIR;
  options.audio = false;
  options.vsync = false;
  std::string error;
  std::shared_ptr<SdlBackend> backend = SdlBackend::Create(options, &error);
  if (!backend) state.SkipWithError(error.c_str());
  return backend;
}

void BM_SdlFrame100Sprites30Labels(benchmark::State& state) {
  auto backend = OpenWindow(state);
  if (!backend) return;
  EngineConfig config;
  config.backend = backend;
  config.assetsDir = BRISOLIA_ASSETS_DIR;
  Engine engine(config);
  bench::BuildSpritesAndLabels(engine);
  DrawList list;
  for (auto _ : state) {
    engine.Step(1.0 / 60);
    engine.BuildDrawList(list);
    backend->Present(list);
  }
}
BENCHMARK(BM_SdlFrame100Sprites30Labels)->Unit(benchmark::kMillisecond);

// Out of line, so that a profiler can count the timed frames apart from the set-up and warm-up.
template <typename Frame>
[[gnu::noinline]] void TimedFrames(benchmark::State& state, const Frame& frame) {
  for (auto _ : state) frame();
}

// The level screen during a blast cascade: the real main scene, a level in play, bursts flying.
void BM_SdlLevelCascade(benchmark::State& state) {
  auto backend = OpenWindow(state);
  if (!backend) return;
  EngineConfig config;
  config.backend = backend;
  config.assetsDir = BRISOLIA_ASSETS_DIR;
  config.randomSeed = 5;
  Engine engine(config);
  RegisterScenes(engine, SceneSettings{});
  engine.LoadScene("Main");
  engine.Advance(0.5);
  for (auto& b : engine.ui().Buttons())
    if (b.path.ends_with("/startButton")) b.button->Invoke();
  engine.Advance(3.0);
  DrawList list;
  int frame = 0;
  const auto cascadeFrame = [&] {
    if (frame++ % 20 == 0) {
      // Tap across the board so that blasts, bursts and refills keep going.
      for (int x = 0; x < 8; x += 3)
        if (auto p = CellToPixel(engine, x, (frame / 20) % 9)) engine.input().DeliverTap(*p);
    }
    engine.Step(1.0 / 60);
    engine.BuildDrawList(list);
    backend->Present(list);
  };
  // Two seconds of cascades first, untimed: the first sight of each picture size is a one-off
  // rasterisation that a run of a few dozen frames would otherwise mostly measure.
  if (state.range(0) != 0)
    for (int i = 0; i < 120; ++i) cascadeFrame();
  TimedFrames(state, cascadeFrame);
}
// Arg 1: warmed up (the frame cost during play); arg 0: from a cold start, first rasterisations included.
BENCHMARK(BM_SdlLevelCascade)->ArgName("warm")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// The same frames, a fixed number of them, for counting instructions (bench/cascade-instructions).
BENCHMARK(BM_SdlLevelCascade)
    ->Name("BM_SdlLevelCascadeCounted")
    ->ArgName("warm")
    ->Arg(1)
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// What the window itself costs: clearing and presenting an empty frame.
void BM_SdlEmptyFrame(benchmark::State& state) {
  auto backend = OpenWindow(state);
  if (!backend) return;
  DrawList list;
  for (auto _ : state) backend->Present(list);
}
BENCHMARK(BM_SdlEmptyFrame)->Unit(benchmark::kMillisecond);
}  // namespace
