// Which presses count as taps: drift allowed as a share of the window width, a generous hold,
// and a press that turned into a drag never taps.
#include <gtest/gtest.h>

#include "platform/TapGesture.h"

namespace brisolia {
namespace {

struct Press {
  float distance;  ///< px between press and release
  unsigned heldMs;
  float windowWidth;
  float detour = 0;  ///< px the press wandered to on the way, 0 for a straight line
  bool tap;
};

TEST(TapGestureTest, PressesThatAreTapsAndPressesThatAreNot) {
  // clang-format off
  const Press presses[] = {
      {0, 80, 540, 0, true},
      {15, 300, 540, 0, true},     // a 15 px drift on a small window: inside 3 % (16.2 px)
      {17, 300, 540, 0, false},    // just past it
      {15, 300, 1080, 0, true},
      {30, 300, 1080, 0, true},    // the same share of a wider window
      {33, 300, 1080, 0, false},
      {0, 800, 540, 0, true},      // a slow, deliberate press
      {0, 1500, 1080, 0, true},
      {0, 1501, 1080, 0, false},   // held past the limit
      {0, 300, 540, 60, false},    // dragged away and brought back: a drag
      {10, 300, 1080, 25, true},   // a wobble within the allowance on the way
      {4, 100, 100, 0, true},      // a tiny window still forgives a few pixels
  };
  // clang-format on
  for (const Press& p : presses) {
    TapGesture g;
    g.Press({100, 200}, 1000, p.windowWidth);
    if (p.detour > 0) g.Move({100 + p.detour, 200});
    g.Move({100 + p.distance, 200});
    EXPECT_EQ(g.Release({100 + p.distance, 200}, 1000 + p.heldMs), p.tap)
        << "distance " << p.distance << " held " << p.heldMs << " ms, width " << p.windowWidth << ", detour "
        << p.detour;
  }
}

TEST(TapGestureTest, AReleaseWithoutAPressOrTwiceIsNoTap) {
  TapGesture g;
  EXPECT_FALSE(g.Release({0, 0}, 10));
  g.Press({0, 0}, 0xFFFFFF00u, 540);  // the millisecond clock wraps during the press
  EXPECT_TRUE(g.Release({0, 0}, 0x40u));
  EXPECT_FALSE(g.Release({0, 0}, 0x50u));
}

}  // namespace
}  // namespace brisolia
