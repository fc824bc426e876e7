#pragma once
#include <chrono>

namespace brisolia {

/// When the window loop steps its next frame, and when it looks for work handed over from outside.
/// While the picture changes: every frame. While something runs but the picture stands still: less
/// often. While nothing is due: not before the next thing is (a countdown's next second, a
/// sequence's resume); input and work posted from other threads wake the loop on their own. The
/// look for handed-over work rides along with those wakes, at most every half second, and wakes the
/// loop itself when none came for a second and a half.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(double frameSeconds, Clock::time_point start);

  /// After a frame stepped at `now` (its step `dt` seconds of game time): whether it drew a changed
  /// picture, took input, and how long nothing is due in the game (`quietFor`, may be infinite).
  void AfterFrame(Clock::time_point now, double dt, bool changed, bool input, double quietFor);
  /// A pause with no frames (the window hidden): the next frame is due at once when it ends.
  void Restart(Clock::time_point now) { nextFrame_ = now; }

  Clock::time_point nextFrame() const { return nextFrame_; }
  /// The latest the loop may sleep to: the next frame or, when looks are on, the next look.
  Clock::time_point wakeBy() const;

  /// Looks for handed-over work are wanted (off by default).
  void SetLooking(bool on) { looking_ = on; }
  /// True when the loop, awake at `now`, should look now; counts the look.
  bool LookNow(Clock::time_point now);

  static constexpr double kLookAtMost = 0.5;   ///< seconds between looks, at least
  static constexpr double kLookAtLeast = 1.5;  ///< seconds between looks, at most
  /// The longest sleep with nothing due at all.
  static constexpr double kLongestSleep = 60;

 private:
  Clock::duration frame_;
  double frameSeconds_;
  Clock::time_point nextFrame_, lastLook_;
  double unchangedFor_ = 0;
  bool looking_ = false;
};

}  // namespace brisolia
