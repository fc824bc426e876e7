#include "app/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace brisolia;

namespace {

using Clock = FramePacer::Clock;
constexpr double kFrame = 1.0 / 60;
constexpr double kNever = std::numeric_limits<double>::infinity();

double Since(Clock::time_point start, Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); }

/// The window loop's sleeping on a clock of its own: it wakes at `wakeBy()`, looks when asked,
/// steps a frame when one is due. `frame(at)` tells whether the frame at `at` seconds changed the
/// picture and how long nothing is due after it.
struct Loop {
  struct Frame {
    bool changed;
    double quietFor;
  };
  std::function<Frame(double)> frame;
  bool looking = false;
  int wakes = 0, frames = 0, looks = 0;
  double longestLookGap = 0;

  void Run(double seconds) {
    const Clock::time_point start{};
    FramePacer pacer(kFrame, start);
    pacer.SetLooking(looking);
    Clock::time_point now = start, lastFrame = start, lastLook = start;
    while (Since(start, now) < seconds) {
      if (pacer.LookNow(now)) {
        ++looks;
        longestLookGap = std::max(longestLookGap, Since(lastLook, now));
        lastLook = now;
      }
      if (now >= pacer.nextFrame()) {
        ++frames;
        const Frame f = frame(Since(start, now));
        pacer.AfterFrame(now, Since(lastFrame, now), f.changed, false, f.quietFor);
        lastFrame = now;
      }
      now = std::max(now, pacer.wakeBy());
      ++wakes;
    }
  }
};

/// A menu whose only motion is a label changing on each whole second.
Loop::Frame Countdown(double at) { return {true, std::ceil(at + 1e-9) - at}; }

}  // namespace

TEST(FramePacerTest, ACountdownAloneWakesTheLoopOnceASecond) {
  for (bool looking : {false, true}) {
    SCOPED_TRACE(looking ? "looking for handed-over work" : "no looks");
    Loop loop{Countdown, looking};
    loop.Run(30);
    EXPECT_NEAR(loop.wakes, 30, 1) << "no wakes between the seconds";
    EXPECT_NEAR(loop.frames, 30, 1);
    if (looking) {
      EXPECT_NEAR(loop.looks, 30, 1) << "the looks ride along with the countdown's wakes";
      EXPECT_LE(loop.longestLookGap, FramePacer::kLookAtLeast + 1e-6);
    }
  }
}

TEST(FramePacerTest, HowOftenTheLoopWakes) {
  struct Case {
    const char* what;
    Loop::Frame (*frame)(double);
    bool looking;
    double seconds;
    int wakesAtLeast, wakesAtMost;
  };
  const Case cases[] = {
      {"a moving picture: every frame",
       [](double) {
         return Loop::Frame{true, 0};
       },
       false, 10, 595, 605},
      // Frames stepped but not changing: every frame for half a second, ten a second to 3 s, then four.
      {"a still picture over a running tween",
       [](double) {
         return Loop::Frame{false, 0};
       },
       false, 10, 30 + 25 + 28 - 2, 30 + 25 + 28 + 2},
      {"nothing due at all, no looks: the longest sleep",
       [](double) {
         return Loop::Frame{false, kNever};
       },
       false, 120, 2, 3},
      {"nothing due at all: the looks alone",
       [](double) {
         return Loop::Frame{false, kNever};
       },
       true, 30, 19, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop{c.frame, c.looking};
    loop.Run(c.seconds);
    EXPECT_GE(loop.wakes, c.wakesAtLeast);
    EXPECT_LE(loop.wakes, c.wakesAtMost);
    if (c.looking) {
      EXPECT_LE(loop.longestLookGap, FramePacer::kLookAtLeast + 1e-6);
    }
  }
}

TEST(FramePacerTest, ALongSleepEndsJustPastWhatIsDue) {
  FramePacer pacer(kFrame, Clock::time_point{});
  const Clock::time_point now{std::chrono::seconds(5)};
  pacer.AfterFrame(now, kFrame, true, false, 7.25);
  const double sleep = Since(now, pacer.nextFrame());
  EXPECT_GT(sleep, 7.25) << "waking before it is due finds nothing due";
  EXPECT_LT(sleep, 7.25 + 0.005);
}
