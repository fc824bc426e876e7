#pragma once

namespace brisolia::layout {

// Board: 8 columns by 9 rows of 1.2 world units fill a 9:16 screen between the
// header and the booster bar when the camera shows about 19 world units of height.
constexpr int kBoardWidth = 8;
constexpr int kBoardHeight = 9;
constexpr float kCellSize = 1.2f;
constexpr float kBoardRestX = -0.18f;
constexpr float kBoardRestY = -1.28f;
constexpr int kGemKinds = 6;

// Canvas orders: the game screens 4-5, the house banner 8, confetti 9 (under the windows, so the
// level end window's stars and gold are never hidden by it), the windows 10 (their dimming
// included), a menu header lifted over the dimming 11, flying rewards 12, house ads 100.
constexpr int kConfettiOrder = 9;
constexpr int kWindowsOrder = 10;
constexpr int kLiftedHeaderOrder = 11;
constexpr int kCelebrationOrder = 12;

}  // namespace brisolia::layout
