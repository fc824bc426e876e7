#pragma once

namespace brisolia::layout {

// The board: 8 columns by 9 rows of 1.2 world units fill a 9:16 screen between the
// header and the booster bar when the camera shows about 19 world units of height.
constexpr int kBoardWidth = 8;
constexpr int kBoardHeight = 9;
constexpr float kCellSize = 1.2f;
constexpr float kBoardRestX = -0.18f;
constexpr float kBoardRestY = -1.28f;
constexpr int kGemKinds = 6;

}  // namespace brisolia::layout
