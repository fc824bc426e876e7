// A scripted level played from a fixed seed must end in the same state every time: this catches
// drift in the order of iteration, the timing of sequences and the random draws early.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

uint64_t Fnv(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string PlayScriptedLevel() {
  GameHarness game;
  game.Advance(1.0);
  EXPECT_TRUE(game.Click("startButton"));
  game.Advance(3.0);
  // Tap every cell of the lower rows in turn, a little apart, as a player would.
  for (int i = 0; i < 24; ++i) {
    game.TapCell(i % 8, (i / 8) % 3);
    game.Advance(0.7);
  }
  game.Advance(2.0);
  auto s = game.State();
  std::string summary = "moves=" + std::to_string(s["moves"].get<int>()) + " revenue=" + s["goldRevenue"].dump();
  for (auto& t : s["targets"]) summary += " target=" + t["value"].dump() + ":" + t["count"].dump();
  for (auto& g : s["board"]["gems"])
    summary +=
        " " + g["x"].dump() + "," + g["y"].dump() + "=" + g["value"].dump() + (g["isTarget"].get<bool>() ? "*" : "");
  return summary;
}

TEST(DeterminismTest, ScriptedLevelFromAFixedSeedEndsInTheSameState) {
  const std::string first = PlayScriptedLevel();
  const std::string second = PlayScriptedLevel();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("moves="), std::string::npos);
  // Recorded once; a change here means the game plays differently from the same input.
  EXPECT_EQ(Fnv(first), 10335379178841589905ull) << first;
}

}  // namespace
}  // namespace brisolia::testing
