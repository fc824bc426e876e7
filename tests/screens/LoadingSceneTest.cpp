/*
 * Boots the game into the Loading scene under varying random seeds, collecting the tip each run
 * shows, and checks on the first run that the scene gives way to Main.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/GameObject.h"
#include "platform/ui/Label.h"
#include "screens/LoadingScene.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

TEST(LoadingSceneTest, EveryTipCanAppearAndMainFollowsHalfASecondLater) {
  std::set<std::string> seen;
  for (unsigned seed = 1; seed <= 200 && seen.size() < LoadingScene::tips.size(); ++seed) {
    GameHarness::Options o;
    o.scene = "Loading";
    o.seed = seed;
    GameHarness game(o);
    game.Advance(0.05);
    auto* tip = game.engine().Find("subtext");
    ASSERT_NE(tip, nullptr);
    seen.insert(tip->GetComponent<Label>()->text);
    // One run brackets the change: at 0.05 + 0.4 = 0.45 s the scene is still Loading, at 0.65 s it
    // is Main.
    if (seed == 1) {
      game.Advance(0.4);
      EXPECT_EQ(game.engine().sceneName(), "Loading");
      game.Advance(0.2);
      EXPECT_EQ(game.engine().sceneName(), "Main");
    }
  }
  for (auto tip : LoadingScene::tips) EXPECT_TRUE(seen.count(std::string(tip))) << tip;
}

}  // namespace
}  // namespace brisolia::testing
