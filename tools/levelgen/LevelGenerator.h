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

/// Level `index` (0..719) of the game made from `seed`; values bottom row first.
/// Levels depend only on the seed and their index, so one level can be looked at alone.
LevelData GenerateLevel(std::uint64_t seed, int index);

/// A pack as JSON text, top row first as the file format wants, one board row per line.
std::string PackJson(const std::vector<LevelData>& levels);

/// The texts of packs 1..packCount; the same seed always gives the same bytes.
std::vector<std::string> GeneratePacks(std::uint64_t seed);

}  // namespace brisolia::levelgen
