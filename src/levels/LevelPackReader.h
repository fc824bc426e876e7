#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelData.h"
#include "levels/LevelPack.h"

namespace brisolia {

/// What the board can hold: the area a level must cover and the gem values it can show.
struct PackRules {
  int width = 8;     ///< columns read from each row
  int height = 9;    ///< rows read, counted from the bottom (the last rows of the file)
  int gemKinds = 6;  ///< gem values are 0..gemKinds-1; -1 marks a missing cell
};

/// One problem found in a pack.
struct PackFault {
  int level = -1;  ///< index in file order (0 = the pack's first level), -1 for the whole pack
  std::string reason;

  bool operator==(const PackFault&) const = default;
};

struct PackReadResult {
  std::optional<LevelPack> pack;  ///< set only when there is no structural fault
  std::vector<PackFault> faults;  ///< every structural fault, in file order
};

/// Reads level pack JSON into the store's `LevelPack` and reports what is wrong with a pack.
///
/// The pack keeps every row and entry of the file (as the store does), so all of them must be
/// integers; the range of gem values is checked only in the area the board reads.
class LevelPackReader {
 public:
  static constexpr int levelsPerPack = 30;

  /// Parses a pack. Levels come out in reverse file order, each level's rows bottom row first,
  /// targets in file order. Any structural fault yields no pack and lists every fault found.
  static PackReadResult Read(std::string_view text, const PackRules& rules = {});

  /// Everything the level checker reports for pack number `packId`: the structural faults, the
  /// two level-count messages, empty target lists and targets that refill can never bring.
  /// Sorted by level (pack-wide faults first), file order within a level.
  static std::vector<PackFault> Analyze(std::string_view text, int packId, const PackRules& rules = {});

  /// The checks beyond structure, for a pack already read (levels in the store's order).
  static std::vector<PackFault> Diagnose(const LevelPack& pack, int packId, const PackRules& rules = {});

  /// The values refill draws from: the distinct gem values of the read area in order of first
  /// appearance, column by column from x = 0, bottom to top; with exactly three of them, the
  /// smallest non-negative value missing is added. `level.values` is bottom row first.
  static std::vector<int> RefillValues(const LevelData& level, const PackRules& rules = {});

  /// "FILE: level L: reason" with L counted from 1, or "FILE: reason" for pack-wide faults.
  static std::string Format(std::string_view file, const PackFault& fault);
};

}  // namespace brisolia
