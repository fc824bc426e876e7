// The virtual clock's jumps are a shortcut, not a different game: the same seeded levels,
// played by the greedy bot frame by frame and with every quiet frame skipped, end in exactly
// the same state (clocks, board, gem positions to the last bit, labels, stores).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "board/Gem.h"
#include "board/Grid.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "scene/GreedyBot.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

std::string Exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string Fingerprint(GameHarness& game) {
  Engine& e = game.engine();
  std::string s = "time=" + Exact(e.time()) + " fixed=" + Exact(e.fixedTime()) +
                  " frames=" + std::to_string(e.frameCount()) + " " + game.State().dump();
  if (auto* grid = Grid::Singleton.get())
    for (auto& ref : grid->gems)
      if (Gem* gem = ref.get()) {
        const Vec3 p = gem->gameObject().position();
        s += " " + Exact(p.x) + "," + Exact(p.y);
        if (auto* body = gem->body.get()) s += "~" + Exact(body->velocity().x) + "," + Exact(body->velocity().y);
      }
  return s;
}

struct Played {
  std::vector<std::string> states;  // after each level
  long frames = 0, skipped = 0;
  int taps = 0;
};

Played Play(unsigned seed, bool skip, double tapEvery) {
  GameHarness::Options o;
  o.seed = seed;
  o.preferences = std::make_shared<MemoryPreferenceStore>();
  o.preferences->SetInt("health", 50);
  GameHarness game(o);
  game.Advance(0.1);
  Played run;
  GreedyBot bot(game.engine());
  bot.skipQuietFrames = skip;
  bot.tapEvery = tapEvery;
  for (int level = 0; level < 3; ++level) {
    auto result = bot.PlayLevel();
    EXPECT_FALSE(result.stuck) << "seed " << seed << " level " << level;
    run.frames += result.frames;
    run.skipped += result.skipped;
    run.taps += result.taps;
    run.states.push_back(Fingerprint(game));
  }
  // The next level's start, its slide and its waits, both ways as well.
  game.Advance(2.5);
  run.states.push_back(Fingerprint(game));
  return run;
}

TEST(GreedyBotTest, SkippingQuietFramesEndsEveryLevelInTheSameState) {
  // At once: the bot taps as soon as the board is whole, so gems rarely rest; one tap every
  // 2 s: the board settles and sleeps between taps, as in a window with a player.
  for (double tapEvery : {0.0, 2.0})
    for (unsigned seed : {1u, 5u, 16u}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " tap every " << tapEvery << " s");
      const Played framewise = Play(seed, false, tapEvery);
      const Played skipping = Play(seed, true, tapEvery);
      EXPECT_EQ(framewise.skipped, 0);
      if (tapEvery > 0) {
        EXPECT_GT(skipping.skipped, framewise.frames / 4);  // the shortcut was taken
      }
      EXPECT_GT(framewise.taps, 10);
      EXPECT_EQ(framewise.taps, skipping.taps);
      EXPECT_EQ(framewise.frames, skipping.frames);
      ASSERT_EQ(framewise.states.size(), skipping.states.size());
      for (size_t i = 0; i < framewise.states.size(); ++i) EXPECT_EQ(framewise.states[i], skipping.states[i]) << i;
    }
}

}  // namespace
}  // namespace brisolia::testing
