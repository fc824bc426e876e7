// The in-process greedy bot: whole levels played headless through the real main scene,
// on the virtual clock. Goal: at least 1,000 levels per second per core.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/fake/RecordingAnalytics.h"
#include "platform/Engine.h"
#include "platform/MemoryNotificationService.h"
#include "platform/MemoryPreferenceStore.h"
#include "scene/GreedyBot.h"
#include "scene/Scenes.h"

namespace brisolia {
namespace {

void BM_GreedyBotLevels(benchmark::State& st) {
  const bool skip = st.range(0) != 0;
  long levels = 0, frames = 0, skipped = 0, won = 0, stuck = 0;
  auto boot = [] {
    EngineConfig config;
    config.assetsDir = BRISOLIA_ASSETS_DIR;
    config.randomSeed = 7;
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    prefs->SetInt("health", 1000000);  // a long run must not wait for lives
    config.preferences = prefs;
    config.analytics = std::make_shared<RecordingAnalytics>();
    config.notifications = std::make_shared<MemoryNotificationService>();
    auto engine = std::make_unique<Engine>(config);
    RegisterScenes(*engine, SceneSettings{});
    engine->LoadScene("Main");
    engine->Step(1.0 / 60);
    return engine;
  };
  auto engine = boot();
  for (auto _ : st) {
    GreedyBot bot(*engine);
    bot.skipQuietFrames = skip;
    auto result = bot.PlayLevel();
    ++levels;
    frames += result.frames;
    skipped += result.skipped;
    won += result.won;
    if (result.stuck) {
      ++stuck;
      st.PauseTiming();
      engine.reset();
      engine = boot();
      st.ResumeTiming();
    }
  }
  st.SetItemsProcessed(levels);
  st.counters["frames/level"] = static_cast<double>(frames) / static_cast<double>(levels);
  st.counters["skipped/level"] = static_cast<double>(skipped) / static_cast<double>(levels);
  st.counters["won"] = static_cast<double>(won) / static_cast<double>(levels);
  st.counters["stuck"] = static_cast<double>(stuck);
}
// Argument 0: every frame computed; 1: the virtual clock jumps over quiet frames.
BENCHMARK(BM_GreedyBotLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed count for instruction counts (valgrind --tool=callgrind): the same levels every run.
BENCHMARK(BM_GreedyBotLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
// Further into the pack, where levels run longer: the same 200 levels every run.
BENCHMARK(BM_GreedyBotLevels)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace brisolia
