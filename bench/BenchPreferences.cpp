// The durable writes a player makes, on the disk of the data folder: each is one transaction synced
// to disk (WAL, synchronous=FULL). Goal: far under a frame (16.7 ms at 60 Hz), the slowest one too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "backends/local/SqlitePreferenceStore.h"
#include "platform/PreferenceStore.h"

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

/// Times `write(i)` once per iteration and reports the median, the tail and the slowest one.
template <class Write>
void Time(benchmark::State& state, Write write) {
  std::vector<double> times;
  times.reserve(1 << 20);
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!write(++i)) {
      state.SkipWithError("a write failed");
      break;
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  auto at = [&times](double share) {
    return times[std::min(times.size() - 1, static_cast<size_t>(share * times.size()))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["p999_ms"] = at(0.999);
  state.counters["slowest_ms"] = times.back();
}

/// Runs `write` on a fresh preferences file as the player would.
template <class Write>
void Measure(benchmark::State& state, Write write) {
  const std::string dir = DataFolder();
  {
    SqlitePreferenceStore store(dir + "/preferences.db");
    if (!store.persistent()) {
      state.SkipWithError("the preferences file cannot be opened");
      return;
    }
    Time(state, [&store, &write](int i) { return write(store, i); });
  }
  std::filesystem::remove_all(dir);
}

// What the disk itself asks for one synced page, beside which the store's writes are read.
void BM_DiskSyncFloor(benchmark::State& state) {
  const std::string dir = DataFolder();
  const int fd = ::open((dir + "/page").c_str(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot make a file in the data folder");
    return;
  }
  std::vector<char> page(4096, 'p');
  Time(state, [fd, &page](int i) {
    page[0] = static_cast<char>(i);
    return ::pwrite(fd, page.data(), page.size(), 0) == static_cast<ssize_t>(page.size()) && ::fdatasync(fd) == 0;
  });
  ::close(fd);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DiskSyncFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
