// The balance bot on one core: runs of greedy over a spread of the shipped levels, each a fresh
// in-process game on the virtual clock. Goal: 720 levels x 100 runs within 5 minutes on this
// machine's 15 cores, i.e. at least 0.16 levels (of 100 runs) per second per core.
#include <benchmark/benchmark.h>

#include "LevelRun.h"
#include "platform/Log.h"

namespace brisolia {
namespace {

void BM_BotGreedyRuns(benchmark::State& st) {
  Log::Configure("", true, LogLevel::Error);
  // Every 45th level from the second: the easy start, the middle and the hard end alike.
  std::vector<int> levels;
  for (int l = 1; l < 720; l += 45) levels.push_back(l);
  std::uint64_t run = 0;
  for (auto _ : st) {
    for (int level : levels) {
      bot::RunOptions o;
      o.assetsDir = BRISOLIA_ASSETS_DIR;
      o.level = level;
      o.policy = bot::PolicyKind::Greedy;
      o.seed = bot::RunSeed(1, level, static_cast<int>(run));
      benchmark::DoNotOptimize(bot::PlayLevel(o).won);
    }
    ++run;
  }
  const double runs = static_cast<double>(st.iterations() * levels.size());
  st.SetItemsProcessed(static_cast<int64_t>(runs));
  st.counters["levels_per_s_per_core"] = benchmark::Counter(runs / 100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGreedyRuns)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace brisolia
