#include "app/FramePacer.h"

#include <algorithm>

namespace brisolia {

namespace {
FramePacer::Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double>(s));
}
}  // namespace

FramePacer::FramePacer(double frameSeconds, Clock::time_point start)
    : frame_(Seconds(frameSeconds)), frameSeconds_(frameSeconds), nextFrame_(start), lastLook_(start) {}

void FramePacer::AfterFrame(Clock::time_point now, double dt, bool changed, bool input, double quietFor) {
  unchangedFor_ = changed || input ? 0 : unchangedFor_ + dt;
  if (quietFor > frameSeconds_) {
    // Wake just past the due time, not before it: a wake a hair early would find it not yet due
    // and sleep again for a frame.
    nextFrame_ = now + Seconds(std::min(quietFor, kLongestSleep)) + std::chrono::milliseconds(1);
    return;
  }
  auto interval = frame_;
  if (unchangedFor_ > 3.0) interval = std::chrono::milliseconds(250);
  else if (unchangedFor_ > 0.5) interval = std::chrono::milliseconds(100);
  nextFrame_ = std::max(nextFrame_ + interval, now);
}

FramePacer::Clock::time_point FramePacer::wakeBy() const {
  return looking_ ? std::min(nextFrame_, lastLook_ + Seconds(kLookAtLeast)) : nextFrame_;
}

bool FramePacer::LookNow(Clock::time_point now) {
  if (!looking_ || now < lastLook_ + Seconds(kLookAtMost)) return false;
  lastLook_ = now;
  return true;
}

}  // namespace brisolia
