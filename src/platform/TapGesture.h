#pragma once
#include "platform/Vec.h"

namespace brisolia {

/// Decides whether one press (mouse button or finger) is a tap: it may drift by a share of the
/// window's width, so the allowance is the same on every screen, and it may be held a good while;
/// once it has moved farther than that it is a drag, even if it comes back.
class TapGesture {
 public:
  static constexpr float kSlopShare = 0.03f;      ///< of the window width
  static constexpr unsigned kHoldLimitMs = 1500;  ///< longer presses are not taps

  void Press(Vec2 at, unsigned timeMs, float windowWidth);
  void Move(Vec2 at);
  /// True when the press that ends here was a tap; a release without a press is not.
  bool Release(Vec2 at, unsigned timeMs);
  bool pressed() const { return pressed_; }

 private:
  bool Within(Vec2 at) const;
  Vec2 start_;
  unsigned startMs_ = 0;
  float slop_ = 0;
  bool pressed_ = false;
  bool dragged_ = false;
};

}  // namespace brisolia
