// The level screen as the real main scene builds it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

#include "platform/ui/UiSystem.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

std::optional<RectF> ButtonRect(GameHarness& game, const std::string& suffix) {
  for (auto& b : game.engine().ui().Buttons())
    if (b.path.ends_with(suffix)) return b.pixels;
  return std::nullopt;
}

TEST(LevelScreenSceneTest, ArmingABoosterShowsTheHintAndTheBarStaysClearOfTheBanner) {
  GameHarness game;
  game.Advance(1.0);
  ASSERT_TRUE(game.Click("startButton"));
  game.Advance(3.0);
  auto rect = ButtonRect(game, "/bombButton");
  ASSERT_TRUE(rect);
  // The banner strip takes the bottom 75 pixels of the 960: the buttons must sit above it.
  EXPECT_LT(rect->y + rect->h, 960 - 75);

  // A real tap on the button, not a click by name: nothing may cover it.
  game.Tap(rect->x + rect->w / 2, rect->y + rect->h / 2);
  auto labels = game.State()["labels"];
  bool hint = false;
  for (auto& [path, text] : labels.items()) hint |= path.ends_with("/boosterText") && !text.get<std::string>().empty();
  EXPECT_TRUE(hint);
  EXPECT_EQ(game.State()["armedBooster"], 0);
}

}  // namespace
}  // namespace brisolia::testing
