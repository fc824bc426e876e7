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
constexpr double kMargin = 0.03;       // a candidate must land this far inside its band: runs are noisy
constexpr double kPerRung = 0.08;      // pass rate one rung of the ladder moves a level, roughly
constexpr int kDifficultyNudge = 100;  // another draw next to a rung that missed leans toward the band
constexpr double kFloorRisk = 0.40;    // `targets` below this: lookahead checks the floor

/// Shapes from easy to hard, in small steps where one colour or target more used to jump over a
/// band: two colours; three whose target only the refill brings, with more and more layout cells
/// in the target's colour (up to a fourth colour's share); two targets; more colours.
struct Rung {
  int colours, targets, targetCells;
};
constexpr Rung kLadder[] = {{2, 1, -1}, {3, 1, 0},  {3, 1, 2},  {3, 1, 4},  {3, 1, 7}, {3, 1, 10},
                            {3, 1, 14}, {3, 1, 19}, {3, 1, 25}, {3, 2, 0},  {3, 2, 5}, {3, 2, 12},
                            {4, 2, -1}, {3, 3, 0},  {4, 3, -1}, {5, 1, -1}, {5, 2, -1}};
constexpr int kRungs = static_cast<int>(std::size(kLadder));

/// The search for one level: a rung of the ladder, the rungs of this draw known to be too easy and
/// too hard, the closest candidate so far.
struct Search {
  int level = 0;  // 1-based
  Band band;
  int rung = 0;
  int easyRung = -1, hardRung = kRungs;  // this draw: the hardest rung won too often, the easiest won too rarely
  double easyMiss = 1e9, hardMiss = 1e9;
  Recipe current, best;
  double bestMiss = 1e9;
  bool done = false;
};

void SetRung(Search& s) {
  const Rung& r = kLadder[s.rung];
  s.current.colours = r.colours;
  s.current.targets = r.targets;
  s.current.targetCells = r.targetCells;
}

/// The rung nearest a recipe's own shape, where the search for a level starts.
int StartRung(std::uint64_t seed, int level, const Recipe& recipe) {
  if (recipe.colours == 3 && recipe.targetCells >= 0) {
    for (int i = kRungs - 1; i >= 0; --i)
      if (kLadder[i].colours == 3 && kLadder[i].targets == recipe.targets &&
          kLadder[i].targetCells <= recipe.targetCells)
        return i;
  }
  const LevelData data = GenerateLevel(seed, level - 1, recipe);
  std::vector<int> seen;
  for (const auto& row : data.values)
    for (int v : row)
      if (v >= 0 && std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
  const int colours = static_cast<int>(seen.size()), targets = static_cast<int>(data.targets.size());
  if (colours <= 2) return 0;
  // A drawn target of three colours mostly sits on the board with a colour's share of cells.
  if (colours == 3) return targets == 1 ? 5 : targets == 2 ? 11 : 13;
  if (colours == 4) return targets == 1 ? 7 : targets == 2 ? 12 : 14;
  return targets == 1 ? 15 : 16;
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

/// Next candidate after a miss: up the ladder when the level was won too often, down when too rarely,
/// by more rungs the more it missed. Once this draw's rungs on both sides of the band are known,
/// another draw (layout, holes, clumps) at the closer of the two, its difficulty leaning toward the band.
void Step(Search& s, double passRate, double miss, int plannedDifficulty) {
  const bool tooEasy = passRate > s.band.high;
  if (tooEasy && s.rung >= s.easyRung) s.easyRung = s.rung, s.easyMiss = miss;
  if (!tooEasy && s.rung <= s.hardRung) s.hardRung = s.rung, s.hardMiss = miss;
  const double centre = (s.band.low + s.band.high) / 2;
  const int rungs = std::max(1, static_cast<int>(std::lround(std::abs(passRate - centre) / kPerRung)));
  int next = std::clamp(tooEasy ? s.rung + rungs : s.rung - rungs, s.easyRung + 1, s.hardRung - 1);
  if (s.easyRung + 1 < s.hardRung) {
    s.rung = next;
    SetRung(s);
    return;
  }
  const int d = s.current.difficulty >= 0 ? s.current.difficulty : plannedDifficulty;
  const bool fromEasy = s.hardRung >= kRungs || (s.easyRung >= 0 && s.easyMiss <= s.hardMiss);
  s.rung = std::clamp(fromEasy ? s.easyRung : s.hardRung, 0, kRungs - 1);
  s.current.attempt += 1;
  s.current.difficulty = std::clamp(d + (fromEasy ? kDifficultyNudge : -kDifficultyNudge), 0, 1000);
  s.easyRung = -1, s.hardRung = kRungs;
  s.easyMiss = s.hardMiss = 1e9;
  SetRung(s);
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
  Step(s, steerRate >= 0 ? steerRate : passRate, miss, PlannedDifficulty(seed, s.level - 1));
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
    s.best = s.current;
    // The level as it stands is the first candidate; the ladder starts at its shape.
    s.rung = StartRung(options.seed, level, s.current);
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
