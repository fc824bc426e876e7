#pragma once
#include <string>
#include <vector>

#include "Batch.h"

namespace brisolia::bot {

/// Draws difficulty.png: the designed bands behind, the pass rate by level over them, the
/// best-5% moves on a second scale, level numbers along the axis. Returns an error text, empty on success.
std::string WriteDifficultyChart(const std::string& path, const std::vector<LevelStats>& levels, PolicyKind policy,
                                 const std::string& fontFile);

}  // namespace brisolia::bot
