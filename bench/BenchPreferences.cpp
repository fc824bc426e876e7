// The durable writes a player makes, on the disk of the data folder: each is one transaction synced
// to disk (WAL, synchronous=FULL). Goal: far under a frame (16.7 ms at 60 Hz), the slowest one too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/PreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

using brisolia::PreferenceBatch;
using brisolia::SqlitePreferenceStore;

/// BRISOLIA_BENCH_DIR picks the disk (default: the temporary folder).
std::string DataFolder() {
  const char* dir = std::getenv("BRISOLIA_BENCH_DIR");
  auto path = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
              ("brisolia-bench-prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

/// Runs `write` as the player would, and reports the slowest one beside the mean.
template <class Write>
void Measure(benchmark::State& state, Write write) {
  const std::string dir = DataFolder();
  {
    SqlitePreferenceStore store(dir + "/preferences.db");
    if (!store.persistent()) {
      state.SkipWithError("the preferences file cannot be opened");
      return;
    }
    std::vector<double> times;
    times.reserve(1 << 20);
    int i = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!write(store, ++i)) {
        state.SkipWithError("a write failed");
        break;
      }
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    auto at = [&times](double share) { return times[std::min(times.size() - 1, static_cast<size_t>(share * times.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p999_ms"] = at(0.999);
    state.counters["slowest_ms"] = times.back();
    state.counters["writes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  std::filesystem::remove_all(dir);
}

// A level start: the account's two values.
void BM_PreferencesLevelStart(benchmark::State& state) {
  Measure(state, [](SqlitePreferenceStore& store, int i) {
    PreferenceBatch batch(store);
    store.SetInt("gold", 200);
    store.SetInt("health", i);
    return batch.Commit();
  });
}
BENCHMARK(BM_PreferencesLevelStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A purchase: the account and the booster stock, five values in one write.
void BM_PreferencesPurchase(benchmark::State& state) {
  Measure(state, [](SqlitePreferenceStore& store, int i) {
    PreferenceBatch batch(store);
    store.SetInt("gold", 1000 - i);
    store.SetInt("health", 10);
    store.SetInt("dynamites", 10);
    store.SetInt("bombs", 5 + i);
    store.SetInt("spinners", 5);
    return batch.Commit();
  });
}
BENCHMARK(BM_PreferencesPurchase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A level-end payout: the fail count, the level and the account.
void BM_PreferencesPayout(benchmark::State& state) {
  Measure(state, [](SqlitePreferenceStore& store, int i) {
    PreferenceBatch batch(store);
    store.SetInt("levelFallCount", 0);
    store.SetInt("level", i);
    store.SetInt("gold", 200 + i);
    store.SetInt("health", 10);
    return batch.Commit();
  });
}
BENCHMARK(BM_PreferencesPayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
