#pragma once

namespace brisolia::layout {

// Canvas orders: the game screens 4-5, the house banner 8, confetti 9 (under the windows, so the
// level end window's stars and gold are never hidden by it), the windows 10 (their dimming
// included), a menu header lifted over the dimming 11, flying rewards 12, house ads 100.
constexpr int kConfettiOrder = 9;
constexpr int kWindowsOrder = 10;
constexpr int kLiftedHeaderOrder = 11;
constexpr int kCelebrationOrder = 12;

}  // namespace brisolia::layout
