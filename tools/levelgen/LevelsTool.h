#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "LevelGenerator.h"
#include "levels/LevelPackReader.h"

namespace brisolia::levelgen {

struct FolderCheck {
  int packs = 0;                    ///< packs found: 1.json, 2.json, ... up to the first missing number
  std::vector<std::string> faults;  ///< "FILE: level L: reason" or "FILE: reason", pack by pack
};

/// Checks packs 1, 2, 3, ... of `dir` until the first missing number.
FolderCheck CheckFolder(const std::filesystem::path& dir, const PackRules& rules = {});

/// Writes DIR/1.json .. DIR/24.json; returns an error text, empty on success.
std::string WritePacks(const std::filesystem::path& dir, std::uint64_t seed, const Recipes& recipes = {});

/// The command line of brisolia-levels, without the program name.
/// Returns 0 when all is well, 1 on faults in the packs or a failed write, 2 on a bad command line.
int RunLevelsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brisolia::levelgen
