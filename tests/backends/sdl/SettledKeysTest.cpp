// A size counts as settled once asked for in two frames running, and stays settled: the picture it
// gets must not depend on whether the cache still holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/SettledKeys.h"

namespace brisolia {
namespace {

TEST(SettledKeysTest, AKeySettlesInTwoFramesRunningAndStays) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> frames;  ///< keys asked for, frame by frame
    std::vector<bool> steadyInLast;                ///< what the last frame's asks answer
  };
  const Case cases[] = {
      {"once is in motion", {{"a"}}, {false}},
      {"twice in one frame is still in motion", {{"a", "a"}}, {false, false}},
      {"the second frame running settles it", {{"a"}, {"a"}}, {true}},
      {"every other frame never settles", {{"a"}, {}, {"a"}, {}, {"a"}}, {false}},
      {"once settled, it is steady after a pause", {{"a"}, {"a"}, {}, {}, {}, {"a"}}, {true}},
      {"keys settle apart", {{"a", "b"}, {"a"}, {"a", "b"}}, {true, false}},
  };
  for (const Case& c : cases) {
    SettledKeys keys;
    std::vector<bool> got;
    for (const auto& frame : c.frames) {
      keys.BeginFrame();
      got.clear();
      for (const std::string& key : frame) got.push_back(keys.Steady(key));
    }
    EXPECT_EQ(got, c.steadyInLast) << c.name;
  }
}

TEST(SettledKeysTest, AKeyNotAskedForAWhileIsInMotionAgain) {
  SettledKeys keys(10);
  for (int frame = 0; frame < 2; ++frame) {
    keys.BeginFrame();
    keys.Steady("a");
  }
  for (int frame = 0; frame < 10; ++frame) keys.BeginFrame();
  EXPECT_TRUE(keys.Steady("a")) << "asked for again within the frames it is remembered for";
  for (int frame = 0; frame < 300; ++frame) keys.BeginFrame();  // past a sweep too
  EXPECT_FALSE(keys.Steady("a")) << "forgotten: a tween that passes this size again is in motion";
  keys.BeginFrame();
  EXPECT_TRUE(keys.Steady("a")) << "and it settles again";
}

}  // namespace
}  // namespace brisolia
