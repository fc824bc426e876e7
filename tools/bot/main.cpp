// brisolia-bot: plays levels with the real engine, headless, and reports how hard they are.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "Batch.h"
#include "DifficultyChart.h"
#include "LevelList.h"
#include "PackAssets.h"
#include "Report.h"

namespace {

using namespace brisolia::bot;
namespace fs = std::filesystem;

/// The packs of an installed game (`../share/brisolia` from `bin/`) when they are there, so the
/// installed bot plays what the installed game plays; else the build tree's.
std::string DefaultAssets() {
  // The error_code overloads report failure without throwing, so a system without /proc/self/exe
  // simply falls through to the build tree's path.
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Collapses the ".." parts textually, giving a plain path to test and return.
    const auto installed = (exe.parent_path() / BRISOLIA_INSTALLED_ASSETS).lexically_normal();
    if (fs::is_directory(installed / "Levels", ec)) return installed.string();
  }
  return BRISOLIA_DEFAULT_ASSETS;
}

void PrintLevels(std::ostream& out, const std::vector<LevelStats>& levels) {
  std::fprintf(stdout, "%5s %6s %7s %6s %7s %8s %10s %6s\n", "level", "pass", "median", "best5", "leftOnL", "dead",
               "forced", "time");
  for (const auto& s : levels) {
    // passRate is a fraction, so 0.425 prints as 42.5%. The column widths match those of the
    // heading line and have to change together with it.
    std::fprintf(stdout, "%5d %5.1f%% %7.1f %6.1f %7.1f %3ld/%-4ld %10ld %5.2fs\n", s.level, s.passRate * 100,
                 s.medianMoves, s.best5Moves, s.targetsLeftOnLoss, s.deadBoards, s.settledBoards, s.forcedLoneTaps,
                 s.seconds);
  }
  out.flush();
}

}  // namespace

// Exit status 2 means a level list or policy that did not parse, and 1 means a pack, folder, batch
// or output error, or a level that failed to start. CLI11_PARSE returns by itself for help and for
// bad options.
int main(int argc, char** argv) {
  CLI::App app{"brisolia-bot: plays Brisolia levels headless and measures their difficulty"};
  std::string levelsText = "1-720", policyText = "greedy", outDir, packsDir;
  // Set before parsing because CLI11 writes to these variables only when the option is given;
  // otherwise the initial value stands.
  std::string assetsDir = DefaultAssets();
  int runs = 100, jobs = 1, extraMoves = 0;
  unsigned long long seed = 1;
  bool boosters = false, quiet = false;
  app.add_option("--levels", levelsText, "levels to play, 1-based: 1-720, 5, 1,3,10-20");
  app.add_option("--runs", runs, "runs per level")->check(CLI::Range(1, 100000));
  app.add_option("--jobs", jobs, "worker processes")->check(CLI::Range(1, 256));
  app.add_option("--policy", policyText, "random, greedy, targets or lookahead");
  app.add_flag("--boosters", boosters, "the bot may use its booster stock");
  app.add_option("--extra-moves", extraMoves, "out-of-moves offers to take per run (default 0: out of moves is a loss)")
      ->check(CLI::Range(0, 50));
  app.add_option("--seed", seed, "batch seed; the same seed gives the same results");
  app.add_option("--packs", packsDir, "a pack folder (1.json ..) to play instead of the shipped packs");
  app.add_option("--assets", assetsDir, "the game's assets folder");
  app.add_option("--out", outDir, "write DIR/levels.csv and DIR/difficulty.png");
  app.add_flag("--quiet", quiet, "no progress line");
  CLI11_PARSE(app, argc, argv);

  const auto levels = ParseLevelList(levelsText);
  // The comma operator prints the message first and then returns the 2; the error exits below work
  // the same way.
  if (!levels) return std::cerr << "--levels: expected level numbers 1 to 720 such as 1-720 or 3,5,10-20\n", 2;
  const auto policy = ParsePolicy(policyText);
  if (!policy) return std::cerr << "--policy: expected random, greedy, targets or lookahead\n", 2;
  QuietGames();

  // Declared outside the if so that the object lives until main returns, since the batch plays
  // from the folder it names.
  std::optional<PackAssets> packAssets;
  if (!packsDir.empty()) {
    packAssets.emplace(assetsDir, packsDir);
    if (!packAssets->error().empty()) return std::cerr << packAssets->error() << "\n", 1;
    assetsDir = packAssets->dir();
  }
  if (!outDir.empty()) {
    std::error_code ec;
    // Done before any level is played, so an unusable output folder ends the run at once and not
    // after a long batch. A folder that already exists is no error.
    fs::create_directories(outDir, ec);
    if (ec) return std::cerr << outDir << ": " << ec.message() << "\n", 1;
  }

  BatchOptions options;
  options.assetsDir = assetsDir;
  options.levels = *levels;
  options.runs = runs;
  options.jobs = jobs;
  options.policy = *policy;
  options.boosters = boosters;
  options.extraMovesOffers = extraMoves;
  options.seed = seed;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (!quiet) {
    // The lambda keeps its own mutable copy of this. Starting at -1 makes the first call print,
    // because t + 1 is at least 1 from the outset.
    double shown = -1;
    options.progress = [&, shown](int done, int total) mutable {
      const double t = elapsed(), rate = done / std::max(1e-9, t);
      if (done < total && t - shown < 1.0) return;  // one update a second is plenty
      shown = t;
      // Goes to stderr, so redirected results stay free of it. The carriage return redraws the
      // same line and the trailing spaces cover a longer previous one. With 180 of 720 levels done
      // in 90 s, the rate is 2 and 270 s are left.
      std::fprintf(stderr, "\r%d/%d levels, %.2f levels/s, %.0f s left   ", done, total, rate, (total - done) / rate);
      if (done == total) std::fprintf(stderr, "\n");
    };
  }
  // One game before the workers start, so each of them inherits the clips and fonts already read.
  PlayLevelRuns({assetsDir, {}, 1, 1, PolicyKind::Greedy, false, 0, seed, {}}, options.levels.front());

  std::vector<LevelStats> results;
  try {
    results = RunBatch(options);
  } catch (const std::exception& e) {
    return std::cerr << e.what() << "\n", 1;
  }
  // Taken before the table, CSV and chart are written, so the reported speed leaves them out; the
  // single warm-up game is included.
  const double wall = elapsed();

  // With an output folder the table is printed only for up to 30 levels; longer results are left
  // to the CSV.
  if (outDir.empty() || results.size() <= 30) PrintLevels(std::cout, results);
  if (!outDir.empty()) {
    const fs::path csv = fs::path(outDir) / "levels.csv";
    std::ofstream out(csv, std::ios::binary | std::ios::trunc);
    WriteCsv(out, results, *policy);
    // Closing flushes the buffer and records any failure in the stream, so the one test below
    // covers a failed open, write or flush.
    out.close();
    if (!out) return std::cerr << csv.string() << ": cannot write\n", 1;
    const std::string error =
        WriteDifficultyChart((fs::path(outDir) / "difficulty.png").string(), results, *policy, BRISOLIA_CHART_FONT);
    if (!error.empty()) return std::cerr << error << "\n", 1;
  }
  WriteSummary(std::cout, results, *policy, wall, jobs);
  // A level that could not be played has no pass rate: the report must not pass for a measurement.
  for (const auto& s : results)
    if (s.failedStarts > 0) return 1;
  return 0;
}
