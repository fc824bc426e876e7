/*
 * Runs tweens against an engine whose time moves only when a test calls Advance. Apart from the
 * easing check, each test builds its own engine, starts tweens on objects or plain values, moves
 * time on and then compares values, completion flags and completion times. Completion times are
 * given a slack of whole frames of 1/60 s, because a tween can only end when a frame runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"

using namespace brisolia;

TEST(TweenTest, DefaultEaseIsOutQuad) {
  EXPECT_FLOAT_EQ(TweenManager::Ease(0), 0);
  EXPECT_FLOAT_EQ(TweenManager::Ease(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(TweenManager::Ease(1), 1);
}

TEST(TweenTest, DelayedTweenReadsItsStartWhenItBeginsAndCompletesOnTime) {
  Engine engine{EngineConfig{}};
  auto& o = engine.CreateObject("o");
  std::vector<std::pair<std::string, double>> done;
  Tween::Scale(o, 2.f, 0.3f).OnComplete([&] { done.push_back({"a", engine.time()}); });
  Tween::LocalMoveX(o, 16.f, 0.6f).Delay(0.4f).OnComplete([&] { done.push_back({"b", engine.time()}); });
  engine.Advance(0.2);
  o.SetLocalPosition({5, 0, 0});  // moved before the delayed tween begins: it starts from here
  engine.Advance(0.25);
  // At 0.45 s the move has run 0.05 s of its 0.6 s, which eases to about 0.16. Starting from 5
  // that gives about 6.8; a start read at creation, when x was 0, would give about 2.6 and fail
  // here.
  EXPECT_GT(o.localPosition().x, 5.f);
  engine.Advance(0.7);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].first, "a");
  EXPECT_NEAR(done[0].second, 0.3, 1.0 / 60 + 1e-9);
  EXPECT_NEAR(done[1].second, 1.0, 1.0 / 60 + 1e-9);
  EXPECT_FLOAT_EQ(o.localScale.x, 2.f);
  EXPECT_FLOAT_EQ(o.localPosition().x, 16.f);
}

TEST(TweenTest, TweenOfADestroyedTargetStopsQuietly) {
  Engine engine{EngineConfig{}};
  auto& o = engine.CreateObject("o");
  auto& fade = o.AddComponent<FadeGroup>();
  bool completed = false;
  Tween::Fade(fade, 0.f, 0.5f).OnComplete([&] { completed = true; });
  engine.Advance(0.1);
  engine.Destroy(o);
  engine.Advance(1.0);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST(TweenTest, CompletionMayStartTheNextTween) {
  Engine engine{EngineConfig{}};
  auto& o = engine.CreateObject("o");
  double end = 0;
  Tween::Scale(o, 1.34f, 0.09f).OnComplete([&] {
    Tween::Scale(o, 1.f, 0.28f).OnComplete([&] { end = engine.time(); });
  });
  engine.Advance(1.0);
  EXPECT_FLOAT_EQ(o.localScale.x, 1.f);
  // Each of the two tweens may end up to a frame late, hence two frames of slack on 0.37 s.
  EXPECT_NEAR(end, 0.09 + 0.28, 2.0 / 60);
}

TEST(TweenTest, ShakesOverlappingASlideEndWhereTheSlideEnds) {
  Engine engine{EngineConfig{}};
  auto& o = engine.CreateObject("o");
  Tween::LocalMoveX(o, 100.f, 0.5f);
  Tween::Shake(o, 20.f, 0.4f);
  engine.Advance(0.05);
  Tween::Shake(o, 20.f, 0.4f);  // a second "no" before the first is over
  float widest = 0;
  for (int i = 0; i < 12; ++i) {
    engine.Advance(0.02);
    // Subtracting the plain slide at the same moment leaves only the shakes' offset. The samples
    // run from 0.07 s to 0.29 s, inside both shakes.
    widest =
        std::max(widest, std::abs(o.localPosition().x - 100.f * TweenManager::Ease((0.05f + 0.02f * (i + 1)) / 0.5f)));
  }
  EXPECT_GT(widest, 5.f);  // it did move
  engine.Advance(1.0);
  // A shake that put back the position it began from would drag the slide back with it, so the
  // exact end value matters.
  EXPECT_FLOAT_EQ(o.localPosition().x, 100.f);
}

TEST(TweenTest, NoOwnerMeansNothingToOutliveForTweensAsForInvoke) {
  Engine engine{EngineConfig{}};
  float value = 0;
  bool tweenDone = false, callDone = false, goneDone = false;
  Tween::Float(
      Ref<Object>(), [&] { return value; }, [&](float v) { value = v; }, 1.f, 0.2f)
      .OnComplete([&] { tweenDone = true; });
  Invoke(0.2, [&] { callDone = true; });
  // An owner that is already gone when the tween or call is made: it never runs.
  auto& o = engine.CreateObject("o");
  // Taken before the object is destroyed, so this Ref once had an owner, unlike the empty one
  // above.
  Ref<Object> gone(&o);
  engine.Destroy(o);
  Tween::Float(
      gone, [] { return 0.f; }, [&](float) { goneDone = true; }, 1.f, 0.1f);
  Invoke(
      0.1, [&] { goneDone = true; }, gone);
  engine.Advance(0.5);
  EXPECT_TRUE(tweenDone);
  EXPECT_FLOAT_EQ(value, 1.f);
  EXPECT_TRUE(callDone);
  EXPECT_FALSE(goneDone);
}

TEST(TweenTest, TheTweensOfATargetCanBeStoppedWithoutTheirCompletion) {
  Engine engine{EngineConfig{}};
  auto& a = engine.CreateObject("a");
  auto& b = engine.CreateObject("b");
  // The weights 1, 10 and 100 let the sum show which completions ran: 100 means b's alone.
  int completions = 0;
  Tween::Scale(a, 2.f, 0.3f).OnComplete([&] { completions += 1; });
  Tween::LocalMoveX(a, 5.f, 0.3f).Delay(0.2f).OnComplete([&] { completions += 10; });
  Tween::Scale(b, 3.f, 0.3f).OnComplete([&] { completions += 100; });
  engine.Advance(0.1);
  const float scaleWhenStopped = a.localScale.x;
  // At 0.1 s the scaling is a third through and the move is still waiting out its delay; both are
  // dropped.
  Tween::Stop(a);
  engine.Advance(0.5);
  EXPECT_EQ(completions, 100);
  EXPECT_FLOAT_EQ(a.localScale.x, scaleWhenStopped);
  EXPECT_FLOAT_EQ(a.localPosition().x, 0.f);
  EXPECT_FLOAT_EQ(b.localScale.x, 3.f);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}
