#pragma once
#include <vector>

#include "levels/LevelData.h"

namespace brisolia {

/// A pack of levels as the store holds it: `levels` in reverse file order (the pack's last level first).
struct LevelPack {
  int levelsCount = 0;  ///< the file's own "levelsCount"
  std::vector<LevelData> levels;
};

}  // namespace brisolia
