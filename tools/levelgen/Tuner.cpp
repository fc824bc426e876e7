#include "Tuner.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <random>
#include <utility>

#include "Batch.h"
#include "DesignedCurve.h"
#include "PackAssets.h"

namespace brisolia::levelgen {

namespace fs = std::filesystem;
using bot::Band;
using bot::PolicyKind;

namespace {

constexpr int kAllLevels = packCount * levelsPerPack;
constexpr int kNarrowest = 12;         // a difficulty bracket this narrow is searched no further: another draw
constexpr double kMargin = 0.03;       // a candidate must land this far inside its band: runs are noisy
constexpr double kStepPerMiss = 1500;  // difficulty points per unit of pass rate missed
constexpr int kMinStep = 15, kMaxStep = 300;
constexpr double kFloorRisk = 0.40;  // `targets` below this: lookahead checks the floor

/// The search for one level: a bracket of difficulties, the current candidate, the closest so far.
struct Search {
  int level = 0;  // 1-based
  Band band;
  int lo = 0, hi = 1000;
  Recipe current, best;
  double bestMiss = 1e9;
  bool done = false;
  bool pinned = false;  // this draw's colours and targets are held while the difficulty moves the rest
  bool retune = false;  // a tuned level that missed again: its difficulty was searched before
};

/// The colours and targets a recipe's level has.
void Pin(std::uint64_t seed, int level, Recipe& r) {
  const LevelData data = GenerateLevel(seed, level - 1, r);
  std::vector<int> seen;
  for (const auto& row : data.values)
    for (int v : row)
      if (v >= 0 && std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
  r.colours = static_cast<int>(seen.size());
  r.targets = static_cast<int>(data.targets.size());
}

/// The band a candidate has to reach: the level's band less a margin at the ends that can be missed.
Band Inner(const Band& band) {
  Band b = band;
  if (b.low > 0) b.low = std::min(b.low + kMargin, (band.low + band.high) / 2);
  if (b.high < 1) b.high = std::max(b.high - kMargin, (band.low + band.high) / 2);
  return b;
}

double Miss(const Band& band, double passRate) {
  if (passRate < band.low) return band.low - passRate;
  if (passRate > band.high) return passRate - band.high;
  return 0;
}

/// Next candidate after a miss: harder when the level was won too often, easier when too rarely,
/// by a step that grows with the miss and stays inside what earlier candidates bracketed.
void Step(Search& s, double passRate, int plannedDifficulty, std::uint64_t seed) {
  const int d = s.current.difficulty >= 0 ? s.current.difficulty : plannedDifficulty;
  const bool tooEasy = passRate > s.band.high;
  if (tooEasy) s.lo = std::max(s.lo, d);
  else s.hi = std::min(s.hi, d);
  const bool retune = std::exchange(s.retune, false);
  if (s.hi - s.lo <= kNarrowest || (retune && !s.pinned)) {
    s.current.difficulty = d;
    if (!s.pinned) {
      // The difficulty jumps over the band here, mostly where a colour or a target comes or goes:
      // keep this candidate's colours and targets and let holes and clumps make up the rest.
      Pin(seed, s.level, s.current);
      s.pinned = true;
      s.lo = tooEasy ? d : 0;
      s.hi = tooEasy ? 1000 : d;
    } else {
      // Spent on this draw too: another draw around the same difficulty.
      s.current.attempt += 1;
      s.current.colours = s.current.targets = 0;
      s.pinned = false;
      s.lo = std::max(0, d - 200);
      s.hi = std::min(1000, d + 200);
      return;
    }
  }
  const double centre = (s.band.low + s.band.high) / 2;
  const int step = std::clamp(static_cast<int>(std::abs(passRate - centre) * kStepPerMiss), kMinStep, kMaxStep);
  int next = tooEasy ? d + step : d - step;
  if (next <= s.lo || next >= s.hi) next = (s.lo + s.hi + 1) / 2;
  s.current.difficulty = std::clamp(next, 0, 1000);
}

/// Records a candidate's result: kept when closest so far, done when inside its band, else the
/// next candidate. `steerRate` is the pass rate the next step aims from (the measured one by default).
void Judge(Search& s, double passRate, double miss, std::uint64_t seed, int& hits, double steerRate = -1) {
  if (miss < s.bestMiss) s.bestMiss = miss, s.best = s.current;
  if (miss == 0) {
    s.done = true;
    ++hits;
    return;
  }
  Step(s, steerRate >= 0 ? steerRate : passRate, PlannedDifficulty(seed, s.level - 1), seed);
}

bool WritePackFolder(const fs::path& dir, std::uint64_t seed, const Recipes& recipes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const auto packs = GeneratePacks(seed, recipes);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    std::ofstream out(dir / (std::to_string(i + 1) + ".json"), std::ios::binary | std::ios::trunc);
    out << packs[i];
    if (!out) return false;
  }
  return true;
}

}  // namespace

TuneResult Tune(const TuneOptions& options, std::ostream& log) {
  bot::QuietGames();
  TuneResult result;
  result.recipes = options.start;
  result.recipes.resize(kAllLevels);
  std::vector<int> levels = options.levels;
  if (levels.empty())
    for (int l = 1; l <= kAllLevels; ++l) levels.push_back(l);

  std::vector<Search> searches;
  for (int level : levels) {
    Search s;
    s.level = level;
    s.band = Inner(bot::DesignedBand(level));
    s.current = result.recipes[level - 1];
    s.pinned = s.current.colours > 0;
    s.retune = s.current.difficulty >= 0;
    s.best = s.current;
    searches.push_back(s);
  }

  std::random_device entropy;
  const fs::path packs =
      fs::temp_directory_path() / ("brisolia-tune-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
  for (int round = 0; round < options.rounds; ++round) {
    for (auto& s : searches)
      if (!s.done) result.recipes[s.level - 1] = s.current;
    if (!WritePackFolder(packs, options.seed, result.recipes)) {
      log << packs.string() << ": cannot write the candidate packs\n";
      break;
    }
    bot::PackAssets assets(options.assetsDir, packs);
    if (!assets.error().empty()) {
      log << assets.error() << "\n";
      break;
    }
    int open = 0, hits = 0;
    for (PolicyKind policy : {PolicyKind::Greedy, PolicyKind::Targets}) {
      // Every level is judged by the policy its band names.
      bot::BatchOptions batch;
      batch.assetsDir = assets.dir();
      batch.runs = options.runs;
      batch.jobs = options.jobs;
      batch.policy = policy;
      batch.seed = options.botSeed + static_cast<std::uint64_t>(round);
      std::vector<Search*> playing;
      for (auto& s : searches)
        if (!s.done && s.band.policy == policy) playing.push_back(&s), batch.levels.push_back(s.level);
      if (playing.empty()) continue;
      const auto stats = bot::RunBatch(batch);
      std::vector<Search*> landed;
      std::vector<double> landedRate;
      for (std::size_t i = 0; i < stats.size(); ++i) {
        Search& s = *playing[i];
        ++open;
        const double miss = Miss(s.band, stats[i].passRate);
        if (miss == 0 && options.floorRuns > 0 && stats[i].passRate < kFloorRisk) {
          // Hard enough that a skilled player might fall under the floor: lookahead has the last word.
          landed.push_back(&s), landedRate.push_back(stats[i].passRate);
          continue;
        }
        Judge(s, stats[i].passRate, miss, options.seed, hits);
      }
      if (landed.empty()) continue;
      bot::BatchOptions floor = batch;
      floor.policy = PolicyKind::Lookahead;
      floor.runs = options.floorRuns;
      floor.levels.clear();
      for (const Search* s : landed) floor.levels.push_back(s->level);
      const auto floorStats = bot::RunBatch(floor);
      for (std::size_t i = 0; i < floorStats.size(); ++i) {
        Search& s = *landed[i];
        if (floorStats[i].passRate >= bot::kLookaheadFloor + kMargin) {
          Judge(s, landedRate[i], 0, options.seed, hits);
        } else {
          // Under the floor counts as too hard, a little short of the band's bottom.
          Judge(s, landedRate[i], kMargin, options.seed, hits, s.band.low - kMargin);
        }
      }
    }
    log << "round " << round + 1 << ": " << open << " level(s) played, " << hits << " landed in their band"
        << std::endl;
    if (open == 0) break;
  }
  std::error_code ec;
  fs::remove_all(packs, ec);

  for (auto& s : searches) {
    result.recipes[s.level - 1] = s.best;
    ++result.tuned;
    if (s.bestMiss == 0) ++result.inBand;
    else result.outside.push_back(s.level);
  }
  return result;
}

}  // namespace brisolia::levelgen
