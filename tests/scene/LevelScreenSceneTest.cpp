// The level screen as the real main scene builds it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "levels/LevelHeader.h"
#include "levels/TargetIcon.h"
#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

/// The first level, started from the menu, its board laid out.
void StartLevel(GameHarness& game) {
  game.Advance(1.0);
  ASSERT_TRUE(game.Click("startButton"));
  game.Advance(3.0);
}

std::optional<RectF> ButtonRect(GameHarness& game, const std::string& suffix) {
  for (auto& b : game.engine().ui().Buttons())
    if (b.path.ends_with(suffix)) return b.pixels;
  return std::nullopt;
}

TEST(LevelScreenSceneTest, ArmingABoosterShowsTheHintAndTheBarStaysClearOfTheBanner) {
  GameHarness game;
  StartLevel(game);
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

struct Pair {
  int x, y;
};

/// A ringed gem with a neighbour of its colour, so a tap on it blasts it; none when the board has none.
std::optional<Pair> TargetGroup(GameHarness& game) {
  auto board = game.State()["board"];
  std::map<std::pair<int, int>, int> value;
  for (auto& g : board["gems"]) value[{g["x"].get<int>(), g["y"].get<int>()}] = g["value"].get<int>();
  for (auto& g : board["gems"]) {
    if (!g["isTarget"].get<bool>()) continue;
    const int x = g["x"], y = g["y"], v = g["value"];
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      auto it = value.find({x + dx, y + dy});
      if (it != value.end() && it->second == v) return Pair{x, y};
    }
  }
  return std::nullopt;
}

TEST(LevelScreenSceneTest, ACollectedTargetFliesToItsIconAndTheCountEndsWhereTheRulesPutIt) {
  GameHarness game;
  StartLevel(game);
  auto* header = LevelHeader::Singleton.get();
  ASSERT_TRUE(header && header->firstHint);
  EXPECT_TRUE(header->firstHint->activeSelf()) << "level 1 says what to collect";

  // Blast groups from the top row down until refills bring a ringed gem next to its colour.
  std::optional<Pair> group;
  for (int tap = 0; tap < 60 && !(group = TargetGroup(game)); ++tap) {
    game.TapCell(tap % 8, 8 - (tap / 8) % 4);
    game.Advance(0.8);
  }
  ASSERT_TRUE(group) << "no ringed gem came down";
  EXPECT_TRUE(header->firstHint->activeSelf()) << "nothing has landed yet";

  const int value = [&] {
    const auto state = game.State();
    for (auto& g : state["board"]["gems"])
      if (g["x"] == group->x && g["y"] == group->y) return g["value"].get<int>();
    return -1;
  }();
  TargetIcon* icon = nullptr;
  for (auto& child : header->targetContainer->children())
    if (auto* i = child->GetComponent<TargetIcon>(); i && i->target && i->target->value == value) icon = i;
  ASSERT_NE(icon, nullptr) << "no icon for value " << value << " at " << group->x << "," << group->y;
  const int before = icon->target->count;
  ASSERT_TRUE(game.TapCell(group->x, group->y));
  game.Advance(1.0 / 60);
  const int rules = icon->target->count;
  ASSERT_LT(rules, before) << "the rules took the gems at once";
  EXPECT_GT(icon->shownCount(), rules) << "the icon waits for them to arrive";
  EXPECT_TRUE(header->firstHint->activeSelf());

  game.Advance(TargetIcon::kFlightTime + 0.1);
  EXPECT_EQ(icon->shownCount(), icon->target->count);
  EXPECT_EQ(icon->countText->text, std::to_string(icon->target->count));
  EXPECT_FALSE(header->firstHint->activeSelf()) << "the hint goes once a target lands";
}

TEST(LevelScreenSceneTest, TheArmedBoosterKeepsTheBoardAboveTheDimming) {
  GameHarness game;
  StartLevel(game);
  ASSERT_TRUE(game.Click("bombButton"));
  game.Advance(0.5);
  DrawList list;
  game.engine().BuildDrawList(list);
  // The dimming is the one translucent black rectangle over the whole window.
  auto dim = std::find_if(list.items.begin(), list.items.end(), [](const DrawItem& i) {
    return i.kind == DrawItem::Kind::Rect && i.color.r == 0 && i.color.a > 0.3f && i.dst.w >= 540;
  });
  ASSERT_NE(dim, list.items.end());
  auto cell = std::find_if(list.items.begin(), list.items.end(),
                           [](const DrawItem& i) { return i.sprite.starts_with("Sprites/Board/cell"); });
  ASSERT_NE(cell, list.items.end());
  EXPECT_GT(cell - list.items.begin(), dim - list.items.begin()) << "the board is drawn over the dimming";

  // Used, the booster lets the dimming go and the board returns beneath the interface.
  ASSERT_TRUE(game.TapCell(3, 4));
  game.Advance(1.0);
  EXPECT_FALSE(game.engine().worldLift());
}

}  // namespace
}  // namespace brisolia::testing
