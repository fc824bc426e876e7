/*
 * Command-line tool that generates level packs, tunes the recipes behind them and checks a folder
 * of packs. RunLevelsTool picks the command from the first argument; generate and tune share one
 * option parser and both end in WritePacks, while check goes through CheckFolder. LoadRecipes and
 * WritePacks report failure as a text, empty on success, which the commands print to `err` and
 * turn into exit code 1. A bad command line prints the usage text and gives 2.
 */
#include "LevelsTool.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>

#include "LevelGenerator.h"
#include "LevelList.h"
#include "Tuner.h"

namespace brisolia::levelgen {
namespace fs = std::filesystem;

namespace {

constexpr const char* usage =
    "usage: brisolia-levels generate --seed N --out DIR [--recipes FILE] | brisolia-levels check DIR | "
    "brisolia-levels tune --seed N --out DIR --recipes FILE [--levels 20,21,30-40] [--levels-file FILE] [--runs R] "
    "[--jobs J] [--rounds K] [--floor-runs L] [--bot-seed S] "
    "[--assets DIR]";

// `text` is assigned at the very end, so a failed read leaves the caller's string as it was. An
// empty file counts as read, because the test looks at `in` and not at `buffer`.
bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  text = std::move(buffer).str();
  return true;
}

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "12x" ends with `ptr` short of `end` and fails. Signs, leading spaces and values over 64 bits
// fail too.
bool ParseSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// The range is tested after `value` has been written, so "--jobs 300" stores 300 and then returns
// false. Parse gives up on the whole command line in that case.
bool ParseInt(const std::string& text, int& value, int low, int high) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

/// The options shared by generate and tune; false on a bad command line.
struct CommandLine {
  std::uint64_t seed = 0, botSeed = 7;
  // Tells a given seed of 0 from no seed at all.
  bool haveSeed = false;
  std::string dir, recipes, assets;
  int runs = 40, jobs = 1, rounds = 14, floorRuns = 0;
  std::vector<int> levels;  ///< empty: all of them
};

// Options are key and value pairs after the command name in args[0]. A known key with a bad value
// matches no branch and ends in the final else, like an unknown key. A repeated option overwrites
// the earlier value, except the level lists, which add up.
bool Parse(const std::vector<std::string>& args, bool tune, CommandLine& c) {
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return false;
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--seed" && ParseSeed(value, c.seed)) {
      c.haveSeed = true;
    } else if (key == "--out" && !value.empty()) {
      c.dir = value;
    } else if (key == "--recipes" && !value.empty()) {
      c.recipes = value;
    } else if (tune && key == "--assets" && !value.empty()) {
      c.assets = value;
    } else if (tune && key == "--bot-seed" && ParseSeed(value, c.botSeed)) {
    } else if (tune && key == "--runs" && ParseInt(value, c.runs, 1, 10000)) {
    } else if (tune && key == "--jobs" && ParseInt(value, c.jobs, 1, 256)) {
    } else if (tune && key == "--rounds" && ParseInt(value, c.rounds, 1, 100)) {
    } else if (tune && key == "--floor-runs" && ParseInt(value, c.floorRuns, 0, 10000)) {
    } else if (tune && key == "--levels") {
      const auto list = bot::ParseLevelList(value, packCount * levelsPerPack);
      if (!list) return false;
      c.levels.insert(c.levels.end(), list->begin(), list->end());
    } else if (tune && key == "--levels-file") {
      std::string text;
      // An unreadable file becomes nullopt, so it fails the same way as a list that does not
      // parse.
      const auto list = ReadFile(value, text) ? bot::ParseLevelList(text, packCount * levelsPerPack) : std::nullopt;
      if (!list) return false;
      c.levels.insert(c.levels.end(), list->begin(), list->end());
    } else {
      return false;
    }
  }
  // Tune needs a recipes path because it writes its result there.
  return c.haveSeed && !c.dir.empty() && (!tune || !c.recipes.empty());
}

/// Reads a recipes file; a missing file is an empty list when `mayBeMissing`.
std::string LoadRecipes(const std::string& path, bool mayBeMissing, Recipes& recipes) {
  std::string text;
  if (!ReadFile(path, text)) {
    // A file that exists but cannot be read stays an error even for tune, which would otherwise
    // start from nothing and later overwrite it.
    if (mayBeMissing && !fs::exists(path)) return {};
    return path + ": cannot be read";
  }
  if (std::string error = ReadRecipes(text, recipes); !error.empty()) return path + ": " + error;
  return {};
}

int Generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine c;
  // The comma operator prints first and then yields 2 as the return value.
  if (!Parse(args, false, c)) return err << usage << "\n", 2;
  Recipes recipes;
  if (!c.recipes.empty())
    if (std::string error = LoadRecipes(c.recipes, false, recipes); !error.empty()) return err << error << "\n", 1;
  if (const std::string error = WritePacks(c.dir, c.seed, recipes); !error.empty()) return err << error << "\n", 1;
  out << "wrote " << packCount << " packs to " << c.dir << "\n";
  return 0;
}

// The recipes are saved before the packs are written, so a failure in the pack folder does not
// lose the tuning run. Both come from the same result and therefore agree.
int TuneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine c;
  if (!Parse(args, true, c)) return err << usage << "\n", 2;
  TuneOptions options;
  options.seed = c.seed;
  options.assetsDir = c.assets.empty() ? fs::path(BRISOLIA_LEVELS_ASSETS) : fs::path(c.assets);
  // A previous tune is the starting point, so tuning a stretch of levels keeps the others.
  if (std::string error = LoadRecipes(c.recipes, true, options.start); !error.empty()) return err << error << "\n", 1;
  // Each level once, in order, however often the lists name it.
  std::sort(c.levels.begin(), c.levels.end());
  // std::unique drops equal neighbours, hence the sort: 5,3,5 becomes 3,5,5 and then 3,5. Tune
  // runs one search per entry, so a repeated level would get two searches writing one recipe.
  c.levels.erase(std::unique(c.levels.begin(), c.levels.end()), c.levels.end());
  options.levels = c.levels;
  options.runs = c.runs;
  options.jobs = c.jobs;
  options.rounds = c.rounds;
  options.floorRuns = c.floorRuns;
  options.botSeed = c.botSeed;
  const TuneResult result = Tune(options, out);
  // Truncated after Tune has returned, so an interrupted run leaves the old recipes in place.
  // Closing before the test flushes the buffer, which is when a full disk shows.
  std::ofstream file(c.recipes, std::ios::binary | std::ios::trunc);
  file << FormatRecipes(result.recipes);
  file.close();
  if (!file) return err << c.recipes << ": cannot write\n", 1;
  if (const std::string error = WritePacks(c.dir, c.seed, result.recipes); !error.empty())
    return err << error << "\n", 1;
  // Levels left outside their band are reported but do not change the exit code.
  out << result.inBand << " of " << result.tuned << " levels in their band";
  if (!result.outside.empty()) {
    out << "; closest candidate kept for";
    for (int l : result.outside) out << ' ' << l;
  }
  out << "\nwrote " << packCount << " packs to " << c.dir << " and the recipes to " << c.recipes << "\n";
  return 0;
}

int Check(const std::string& dir, std::ostream& out) {
  const FolderCheck result = CheckFolder(dir);
  for (const auto& line : result.faults) out << line << "\n";
  if (!result.faults.empty()) {
    out << result.faults.size() << " fault(s) in " << result.packs << " pack(s) in " << dir << "\n";
    return 1;
  }
  out << result.packs << " pack(s) in " << dir << ": no faults\n";
  return 0;
}

}  // namespace

// A gap ends the search: with 1.json and 3.json present, pack 3 is not looked at.
FolderCheck CheckFolder(const fs::path& dir, const PackRules& rules) {
  FolderCheck result;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    result.faults.push_back(dir.string() + ": not a folder");
    return result;
  }
  for (int id = 1;; ++id) {
    const fs::path file = dir / (std::to_string(id) + ".json");
    if (!fs::exists(file, ec)) break;
    // Counted before it is read, so an unreadable pack is not also reported as a missing one
    // below.
    ++result.packs;
    std::string text;
    if (!ReadFile(file, text)) {
      result.faults.push_back(file.string() + ": cannot be read");
      continue;
    }
    for (const auto& fault : LevelPackReader::Analyze(text, id, rules)) {
      result.faults.push_back(LevelPackReader::Format(file.string(), fault));
    }
  }
  if (result.packs == 0) result.faults.push_back((dir / "1.json").string() + ": missing, the folder holds no packs");
  return result;
}

// The texts are all generated before the first file is opened. The first failed write ends the
// loop, and packs written before it stay in the folder.
std::string WritePacks(const fs::path& dir, std::uint64_t seed, const Recipes& recipes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir.string() + ": cannot create folder: " + ec.message();
  const auto packs = GeneratePacks(seed, recipes);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const fs::path file = dir / (std::to_string(i + 1) + ".json");
    std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
    outFile << packs[i];
    outFile.close();
    if (!outFile) return file.string() + ": cannot write";
  }
  return {};
}

int RunLevelsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "generate") return Generate(args, out, err);
  if (!args.empty() && args[0] == "tune") return TuneCommand(args, out, err);
  if (args.size() == 2 && args[0] == "check") return Check(args[1], out);
  err << usage << "\n";
  return 2;
}

}  // namespace brisolia::levelgen
