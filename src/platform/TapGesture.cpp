#include "platform/TapGesture.h"

#include <algorithm>

namespace brisolia {

namespace {
constexpr float kMinSlop = 6;  // px: a tiny window still forgives a trembling finger
}

void TapGesture::Press(Vec2 at, unsigned timeMs, float windowWidth) {
  start_ = at;
  startMs_ = timeMs;
  slop_ = std::max(kMinSlop, windowWidth * kSlopShare);
  pressed_ = true;
  dragged_ = false;
}

bool TapGesture::Within(Vec2 at) const {
  const float dx = at.x - start_.x, dy = at.y - start_.y;
  return dx * dx + dy * dy <= slop_ * slop_;
}

void TapGesture::Move(Vec2 at) {
  if (pressed_ && !Within(at)) dragged_ = true;
}

bool TapGesture::Release(Vec2 at, unsigned timeMs) {
  if (!pressed_) return false;
  pressed_ = false;
  Move(at);
  // Timestamps are unsigned and may wrap; a release "before" the press reads as a huge hold.
  return !dragged_ && timeMs - startMs_ <= kHoldLimitMs;
}

}  // namespace brisolia
