#pragma once

namespace brisolia {

// Gives the three booster kinds the fixed numbers 0 to 2.
enum class BoosterType { Bomb = 0, Dynamite = 1, Spinner = 2 };

}  // namespace brisolia
