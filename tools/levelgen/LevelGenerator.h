#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "levels/LevelData.h"

namespace brisolia::levelgen {

constexpr int packCount = 24;
constexpr int levelsPerPack = 30;
constexpr int boardWidth = 8;
constexpr int boardHeight = 9;
constexpr int gemKinds = 6;
constexpr int minCells = 40;
constexpr int kMaxTargetCells = 30;

/// How one level is made when the planned recipe is not kept: the tuner picks these.
struct Recipe {
  int difficulty = -1;  ///< 0..1000 instead of the planned difficulty; -1 keeps the plan
  int attempt = 0;      ///< another draw of layout, colours and targets; 0 is the planned one
  int colours = 0;      ///< 2..5 colours in the layout (and so in the refill) instead of the drawn number; 0 draws
  int targets = 0;      ///< 1..3 targets instead of the drawn number (at most the colours); 0 draws
  /// With 3 colours: the first target is the colour only the refill brings, and this many layout
  /// cells take it (0..kMaxTargetCells); -1 leaves the targets as drawn.
  int targetCells = -1;
  bool operator==(const Recipe&) const = default;
};
/// One recipe per level (index 0..719); a missing entry is the planned level.
using Recipes = std::vector<Recipe>;

/// Level `index` (0..719) of the game made from `seed`; values bottom row first.
/// Levels depend only on the seed, their index and their recipe, so one level can be looked at alone.
LevelData GenerateLevel(std::uint64_t seed, int index, const Recipe& recipe = {});
/// The difficulty the plan gives level `index` (0..1000).
int PlannedDifficulty(std::uint64_t seed, int index);

/// A pack as JSON text, top row first as the file format wants, one board row per line.
std::string PackJson(const std::vector<LevelData>& levels);

/// The texts of packs 1..packCount; the same seed and recipes always give the same bytes.
std::vector<std::string> GeneratePacks(std::uint64_t seed, const Recipes& recipes = {});

/// The recipes file: "level difficulty attempt [colours targets [targetCells]]" per line (level 1-based), '#' comments.
/// Returns an error text, empty on success.
std::string ReadRecipes(const std::string& text, Recipes& recipes);
std::string FormatRecipes(const Recipes& recipes);

}  // namespace brisolia::levelgen
