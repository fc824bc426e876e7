#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Confetti.h"
#include "screens/Flow.h"
#include "screens/GameOver.h"
#include "screens/LevelEndShow.h"

namespace brisolia::testing {
namespace {

std::vector<float> StarScales(GameOver& end) {
  std::vector<float> scales;
  for (auto& s : end.stars) scales.push_back(s->gameObject().localScale.x);
  return scales;
}

// A win celebrates at once, the gold counts up to what was paid, earned stars pop in
// one after another and unearned ones stand as outlines from the start.
TEST(LevelEndShowTest, AWinShowersConfettiCountsTheGoldAndPopsEachEarnedStar) {
  struct Case {
    float revenue;
    int gold;
    int earned;
  } cases[] = {{28.f, 28, 2}, {9.4f, 9, 0}, {38.f, 38, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.revenue);
    Flow f;
    f.StartLevel();
    f.Win(c.revenue);
    f.game.Advance(0.05);
    EXPECT_GT(Confetti::Singleton->pieces(), 0);  // before the window, in the gap it leaves
    f.game.Advance(0.6);
    ASSERT_TRUE(f.IsOpen("GameOver"));
    auto& end = *GameOver::Singleton;
    auto& show = *end.gameObject().GetComponent<LevelEndShow>();
    EXPECT_EQ(end.goldText->text, "+" + std::to_string(c.gold));  // the window's own text, at once
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(StarScales(end)[i], i < c.earned ? 0.f : 1.f) << i;
      // Every place shows a star or an outline: an earned star waits on an outline of its own.
      EXPECT_EQ(show.slots[i]->enabled(), i < c.earned) << i;
    }

    std::vector<int> counted;
    std::vector<int> popped;  // earned stars fully out, step by step
    for (int step = 0; step < 100; ++step) {
      f.game.Advance(0.02);
      const std::string& t = show.goldCount->text;
      if (!t.empty()) counted.push_back(std::stoi(t.substr(1)));
      int out = 0;
      for (float s : StarScales(end)) out += s >= 1.f;
      popped.push_back(out);
    }
    ASSERT_FALSE(counted.empty());
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    EXPECT_LT(counted.front(), c.gold);
    EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));  // one after another, none shrinks away
    EXPECT_EQ(StarScales(end), (std::vector<float>{1, 1, 1}));
    for (auto& slot : show.slots) EXPECT_FALSE(slot->enabled());
    EXPECT_TRUE(end.goldText->enabled());
    EXPECT_TRUE(show.goldCount->text.empty());
    f.game.Advance(Confetti::kLife);
    EXPECT_EQ(Confetti::Singleton->pieces(), 0);
    EXPECT_EQ(f.game.engine().Find("CanvasConfetti/confetti")->children().size(), 0u);
  }
}

// The confetti's flight is worked out when a picture is built, not every frame: a
// picture after many frames shows every bit exactly where one built each frame shows it.
TEST(LevelEndShowTest, ConfettiFlownOnlyForAPictureLandsWhereFlownEveryFrame) {
  auto flight = [](bool pictureEachFrame) {
    Flow f;
    f.StartLevel();
    f.Win(28.f);
    DrawList list;
    for (int frame = 0; frame < 50; ++frame) {
      f.game.Advance(1.0 / 60);
      if (pictureEachFrame) f.game.engine().BuildDrawList(list);
    }
    f.game.engine().BuildDrawList(list);
    std::vector<float> seen;
    for (auto& bit : f.game.engine().Find("CanvasConfetti/confetti")->children()) {
      auto* rect = bit->GetComponent<RectTransform>();
      auto* image = bit->GetComponent<Image>();
      seen.insert(seen.end(), {rect->anchoredPosition.x, rect->anchoredPosition.y, image->rotation, image->color.a,
                               bit->localScale.x});
    }
    return seen;
  };
  const auto everyFrame = flight(true);
  EXPECT_GT(everyFrame.size(), 100u);
  EXPECT_EQ(flight(false), everyFrame);  // to the bit
}

// The bits of a shower over are kept for the next one: a later win's bits look, frame by frame, as
// bits made new would (a bit taken up still turned, narrowed, faded, moved or sized, or out of its
// order, fails).
TEST(LevelEndShowTest, ALaterShowerLooksAsIfEveryBitWereMadeNew) {
  auto shower = [](double gap, bool madeNew) {
    Flow f;
    f.StartLevel();
    f.Win(28.f);
    Engine& e = f.game.engine();
    DrawList list;
    for (int frame = 0; frame < static_cast<int>(gap * 60); ++frame) {
      f.game.Advance(1.0 / 60);
      e.BuildDrawList(list);  // the first shower's bits turned, narrowed, faded
    }
    GameObject* layer = e.Find("CanvasConfetti/confetti");
    if (madeNew) {
      // Nothing of the first shower left to take up: neither bits in flight nor kept ones (a
      // fresh pool; the old one goes with what it kept).
      auto bits = layer->children();  // Destroy detaches
      for (auto& bit : bits) e.Destroy(*bit);
      Confetti::Singleton->bits = Confetti::BitTemplate();
    }
    Confetti::Singleton->Burst();
    std::vector<float> seen;
    for (int frame = 0; frame < 40; ++frame) {
      f.game.Advance(1.0 / 60);
      if (frame % 3 == 0) e.BuildDrawList(list);
      for (auto& bit : layer->children()) {
        auto* rect = bit->GetComponent<RectTransform>();
        auto* image = bit->GetComponent<Image>();
        seen.insert(seen.end(), {rect->anchorMin.x,
                                 rect->anchorMin.y,
                                 rect->anchorMax.x,
                                 rect->anchorMax.y,
                                 rect->pivot.x,
                                 rect->pivot.y,
                                 rect->anchoredPosition.x,
                                 rect->anchoredPosition.y,
                                 rect->sizeDelta.x,
                                 rect->sizeDelta.y,
                                 image->color.r,
                                 image->color.g,
                                 image->color.b,
                                 image->color.a,
                                 image->rotation,
                                 static_cast<float>(image->raycastTarget),
                                 bit->localScale.x,
                                 bit->localScale.y,
                                 bit->localScale.z,
                                 static_cast<float>(bit->activeInHierarchy())});
      }
      seen.push_back(-1);  // a frame's end
    }
    return seen;
  };
  for (double gap : {3.0, 1.0}) {
    SCOPED_TRACE(gap > 2 ? "after the first shower" : "over the first shower still in flight");
    const auto madeNew = shower(gap, true);
    EXPECT_GT(madeNew.size(), 40u * Confetti::kPieces);
    EXPECT_EQ(shower(gap, false), madeNew);
  }
}

// Bits fire and leave one by one as each one's own age comes, and a bit whose picture someone else
// took away holds nobody back: the shower ends once no picture of it is left.
TEST(LevelEndShowTest, ConfettiBitsLeaveOneByOneAndTheShowerEndsWithTheLastPicture) {
  struct Case {
    const char* name;
    int takenAt;   // frame at which pictures are taken away (-1: never)
    bool takeAll;  // all of them, else every other one
    int endsBy;    // frame by which the shower is over
  } cases[] = {{"none taken away", -1, false, 170},
               {"every other one taken away in flight", 40, false, 170},
               {"all taken away in flight", 40, true, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Flow f;
    f.StartLevel();
    f.Win(28.f);
    f.game.Advance(1.0 / 60);
    GameObject* bits = f.game.engine().Find("CanvasConfetti/confetti");
    ASSERT_TRUE(bits);
    const size_t all = bits->children().size();
    ASSERT_EQ(all, static_cast<size_t>(Confetti::kPieces));
    size_t last = all;
    int drops = 0, overAt = -1;
    for (int frame = 1; frame <= 200 && overAt < 0; ++frame) {
      if (frame == c.takenAt) {
        auto children = bits->children();
        for (size_t i = 0; i < children.size(); ++i)
          if (c.takeAll || i % 2) f.game.engine().Destroy(*children[i]);
        last = bits->children().size();
      }
      f.game.Advance(1.0 / 60);
      const size_t now = bits->children().size();
      EXPECT_LE(now, last) << frame;
      drops += now < last;
      last = now;
      if (Confetti::Singleton->pieces() == 0) overAt = frame;
    }
    EXPECT_EQ(last, 0u);
    ASSERT_GT(overAt, 0);
    EXPECT_LE(overAt, c.endsBy);
    if (!c.takeAll) {
      EXPECT_GT(overAt, 150);  // 2.6 s at 60 frames a second
      EXPECT_GE(drops, 5);     // a few at a time, not all at once
    }
  }
}

}  // namespace
}  // namespace brisolia::testing
