#include "app/FrameStep.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "account/ShopFixture.h"
#include "platform/TouchInput.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/UiSystem.h"

namespace brisolia::testing {
namespace {

constexpr double kFrame = 1.0 / 60;

// The window loop sleeps while nothing is due. The tap that wakes it starts its motion (a window's
// fade, a refused price's shake) now, not back when the loop fell asleep: the first frame after it
// must not jump over the motion.
TEST(FrameStepTest, ATapAfterAnIdleSleepStartsItsMotionWhenItCame) {
  ShopGame g;
  ASSERT_TRUE(g.game.Click("shopButton"));
  g.game.Advance(1.0);
  Engine& engine = g.game.engine();
  const Vec2 close = engine.ui().PixelCentre(g.Find("CanvasWindows/BoosterShop/modalWindow/closeButton"));
  auto& panel = g.Get<FadeGroup>("CanvasWindows/BoosterShop/modalWindow");
  const double before = engine.time();
  // The loop sleeps until the next thing is due at the latest; the close tap wakes it before that.
  const double asleep = std::min(2.0, engine.QuietUntil() - before) - kFrame;
  ASSERT_GT(asleep, 0.5);

  StepFrame(engine, asleep, kFrame, [&] { engine.input().DeliverTap(close); });
  EXPECT_NEAR(engine.time(), before + asleep, 1e-6);  // no game time lost over the sleep
  EXPECT_TRUE(panel.gameObject().activeInHierarchy());
  EXPECT_GT(panel.alpha, 0.5f) << "the closing fade was jumped over";  // a frame or two into it

  for (int i = 0; i < 30; ++i) StepFrame(engine, kFrame, kFrame, {});
  EXPECT_FALSE(panel.gameObject().activeInHierarchy());  // and it still ends, closed
}

}  // namespace
}  // namespace brisolia::testing
