// A whole frame on the software renderer at 540 x 960: update, draw list, draw and present.
// Needs a display (run under Xvfb); skipped without one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

std::shared_ptr<SdlBackend> OpenWindow(benchmark::State& state, const std::string& pictureCacheDir = {}) {
  SdlBackend::Options options;
  options.pictureCacheDir = pictureCacheDir;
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
class Cascade {
 public:
  explicit Cascade(std::shared_ptr<SdlBackend> backend) : backend_(backend), engine_(Config(backend)) {
    RegisterScenes(engine_, SceneSettings{});
    engine_.LoadScene("Main");
    engine_.Advance(0.5);
    for (auto& b : engine_.ui().Buttons())
      if (b.path.ends_with("/startButton")) b.button->Invoke();
    engine_.Advance(3.0);
  }
  void Frame() {
    if (frame_++ % 20 == 0) {
      // Tap across the board so that blasts, bursts and refills keep going.
      for (int x = 0; x < 8; x += 3)
        if (auto p = CellToPixel(engine_, x, (frame_ / 20) % 9)) engine_.input().DeliverTap(*p);
    }
    engine_.Step(1.0 / 60);
    engine_.BuildDrawList(list_);
    backend_->Present(list_);
  }

 private:
  static EngineConfig Config(std::shared_ptr<SdlBackend> backend) {
    EngineConfig config;
    config.backend = std::move(backend);
    config.assetsDir = BRISOLIA_ASSETS_DIR;
    config.randomSeed = 5;
    return config;
  }
  std::shared_ptr<SdlBackend> backend_;
  Engine engine_;
  DrawList list_;
  int frame_ = 0;
};

void BM_SdlLevelCascade(benchmark::State& state) {
  // Arg 2: as the game draws it on any start after its first, its picture cache folder holding what an
  // earlier run of the same frames rasterised (the game always has one); else no folder at all.
  struct Folder {
    std::string path;
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } kept;
  if (state.range(0) == 2) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brisolia-bench-pictures-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("cannot make a picture cache folder");
    kept.path = pattern;
  }
  const std::string& folder = kept.path;
  auto backend = OpenWindow(state, folder);
  if (!backend) return;
  if (!folder.empty()) {
    // In a window of its own, opened while the measured one is open: Xvfb resets when its last
    // client goes, and a window opened just then finds no display.
    auto first = OpenWindow(state, folder);
    if (!first) return;
    Cascade earlier(first);
    for (int i = 0; i < 120 + 300; ++i) earlier.Frame();
  }
  Cascade cascade(backend);
  // Two seconds of cascades first, untimed: the first sight of each picture size is a one-off
  // rasterisation that a run of a few dozen frames would otherwise mostly measure.
  if (state.range(0) != 0)
    for (int i = 0; i < 120; ++i) cascade.Frame();
  TimedFrames(state, [&] { cascade.Frame(); });
}
// Arg 1: warmed up (the frame cost during play); arg 0: from a cold start, first rasterisations included;
// arg 2: warmed up with the pictures of an earlier start kept in the cache folder.
BENCHMARK(BM_SdlLevelCascade)->ArgName("warm")->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
// The same frames, a fixed number of them, for counting instructions (bench/cascade-instructions).
BENCHMARK(BM_SdlLevelCascade)
    ->Name("BM_SdlLevelCascadeCounted")
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(2)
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
