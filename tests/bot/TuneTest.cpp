// brisolia-levels tune: what it writes is a pack folder the game and the checker accept, and the
// recipes it keeps make exactly those packs again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "LevelGenerator.h"
#include "LevelsTool.h"

namespace brisolia::testing {
namespace {

namespace fs = std::filesystem;
using namespace brisolia::levelgen;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Tune, WritesPacksThatPassTheCheckAndTheRecipesThatMakeThem) {
  const fs::path dir = fs::temp_directory_path() / ("brisolia-tune-test-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string seed = "20261223";
  // A hard level and the breather after it: both need the bot, with few runs and two candidates.
  std::ostringstream out, err;
  ASSERT_EQ(RunLevelsTool(
                {"tune", "--seed", seed, "--out", (dir / "tuned").string(), "--recipes", (dir / "recipes.txt").string(),
                 "--levels", "20,21", "--runs", "4", "--rounds", "2", "--floor-runs", "2"},
                out, err),
            0)
      << err.str();
  EXPECT_NE(out.str().find("of 2 levels in their band"), std::string::npos) << out.str();

  const FolderCheck check = CheckFolder(dir / "tuned");
  EXPECT_EQ(check.packs, packCount);
  EXPECT_TRUE(check.faults.empty()) << check.faults.front();

  // The recipes reproduce the tuned packs, and levels outside the stretch are the planned ones.
  std::ostringstream out2, err2;
  ASSERT_EQ(RunLevelsTool({"generate", "--seed", seed, "--out", (dir / "again").string(), "--recipes",
                           (dir / "recipes.txt").string()},
                          out2, err2),
            0)
      << err2.str();
  Recipes recipes;
  ASSERT_EQ(ReadRecipes(ReadText(dir / "recipes.txt"), recipes), "");
  ASSERT_EQ(recipes.size(), static_cast<size_t>(packCount * levelsPerPack));
  for (int level = 1; level <= packCount * levelsPerPack; ++level) {
    if (level != 20 && level != 21) {
      EXPECT_EQ(recipes[level - 1], Recipe{}) << "level " << level;
    }
  }
  const auto planned = GeneratePacks(20261223);
  for (int pack = 1; pack <= packCount; ++pack) {
    const std::string name = std::to_string(pack) + ".json";
    EXPECT_EQ(ReadText(dir / "tuned" / name), ReadText(dir / "again" / name)) << name;
    if (pack > 1) {
      EXPECT_EQ(ReadText(dir / "tuned" / name), planned[pack - 1]) << name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brisolia::testing
