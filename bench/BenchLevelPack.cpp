#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "levels/LevelPackReader.h"

#ifndef BRISOLIA_ASSETS_DIR
#error "BRISOLIA_ASSETS_DIR must name the assets folder"
#endif

namespace {

std::string ShippedPack(int id) {
  std::ifstream in(std::string(BRISOLIA_ASSETS_DIR) + "/Levels/" + std::to_string(id) + ".json", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the store does when the player reaches a pack: goal under 1 ms for 30 levels.
void BM_ReadLevelPack(benchmark::State& state) {
  const std::string text = ShippedPack(24);  // the last pack has the most holes and targets
  if (text.empty()) {
    state.SkipWithError("assets/Levels/24.json is missing");
    return;
  }
  for (auto _ : state) {
    auto result = brisolia::LevelPackReader::Read(text);
    if (!result.pack || result.pack->levels.size() != 30) {
      state.SkipWithError("the shipped pack did not read cleanly");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLevelPack)->Unit(benchmark::kMicrosecond);

// The checker's full pass over one pack.
void BM_AnalyzeLevelPack(benchmark::State& state) {
  const std::string text = ShippedPack(24);
  for (auto _ : state) benchmark::DoNotOptimize(brisolia::LevelPackReader::Analyze(text, 24));
}
BENCHMARK(BM_AnalyzeLevelPack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
