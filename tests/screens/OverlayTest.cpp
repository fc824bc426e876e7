/*
 * Checks the overlay that lifts objects above a dimming layer by reparenting them and later
 * returns them to their old parents. Show remembers the parent, switches the overlay on, drops the
 * interface canvas from order 5 to 3, below the overlay's 4, and starts a fade-in. The Hide that
 * lowers the last object starts a fade-out, and only its end restores order 5 and switches the
 * overlay off. The tests follow parent, order and alpha through these steps with two buttons.
 */
#include <gtest/gtest.h>

#include "boosters/LevelScreenWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/Overlay.h"

namespace brisolia::testing {
namespace {

/// The level screen's overlay with two plain buttons on the interface canvas.
class OverlayTest : public ::testing::Test, public ScreenWorld {
 protected:
  OverlayTest() {
    // The holders are 400 wide and centred at -300 and 300, so they span -500 to -100 and 100 to
    // 500; a tap on one button cannot land on the other.
    a = &MakeButton("a", {-300, 0});
    b = &MakeButton("b", {300, 0});
    Advance(0.1);
  }

  // Each button gets a holder of its own, so a return to the right parent can be told from a
  // return to the canvas or to the other button's holder. The listener records the last button
  // clicked.
  GameObject& MakeButton(const std::string& name, Vec2 at) {
    auto& holder = engine->CreateObject(name + "Holder", gui);
    holder.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, at, {400, 400});
    auto& o = engine->CreateObject(name, &holder);
    o.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {0, 0}, {200, 200});
    o.AddComponent<Image>();
    o.AddComponent<Button>().AddListener([this, &o] { clicked = &o; });
    return o;
  }

  Overlay& overlay() { return *Overlay::Singleton; }
  FadeGroup& dim() { return *overlay().canvasGroup; }
  int guiOrder() { return gui->GetComponent<Canvas>()->sortingOrder; }
  bool up() { return overlay().gameObject().activeSelf(); }

  GameObject* a = nullptr;
  GameObject* b = nullptr;
  GameObject* clicked = nullptr;
};

TEST_F(OverlayTest, RestsSwitchedOffUnderTheInterface) {
  EXPECT_EQ(Overlay::Singleton.get(), screen.overlay.get());
  EXPECT_FALSE(up());
  EXPECT_EQ(guiOrder(), 5);
  EXPECT_EQ(overlayCanvas->GetComponent<Canvas>()->sortingOrder, 4);
}

TEST_F(OverlayTest, LiftKeepsTheObjectInPlaceAndFadesTheDimmingIn) {
  GameObject* holder = a->parent();
  // Read before the lift, since the new parent could shift or scale the object; the rectangles are
  // compared with half a pixel of tolerance.
  RectF before = engine->ui().PixelRect(*a);

  overlay().Show(*a);

  EXPECT_EQ(a->parent(), &overlay().gameObject());
  EXPECT_EQ(overlay().parents.at(a).get(), holder);
  EXPECT_TRUE(up());
  EXPECT_EQ(guiOrder(), 3);
  EXPECT_FLOAT_EQ(dim().alpha, 0);
  RectF after = engine->ui().PixelRect(*a);
  EXPECT_NEAR(after.x, before.x, 0.5f);
  EXPECT_NEAR(after.y, before.y, 0.5f);
  EXPECT_NEAR(after.w, before.w, 0.5f);
  // At 0.17 s the fade-in is under way, and by 0.37 s it is complete.
  Advance(0.17);
  EXPECT_GT(dim().alpha, 0);
  EXPECT_LT(dim().alpha, 1);
  Advance(0.2);
  EXPECT_FLOAT_EQ(dim().alpha, 1);
}

TEST_F(OverlayTest, TwoLiftedAreLoweredOneByOne) {
  GameObject* holderA = a->parent();
  GameObject* holderB = b->parent();
  overlay().Show(*a);
  overlay().Show(*b);
  Advance(0.5);

  overlay().Hide(*a);
  // The object goes home at once, without waiting for any fade.
  EXPECT_EQ(a->parent(), holderA);
  EXPECT_EQ(b->parent(), &overlay().gameObject());
  Advance(0.5);
  EXPECT_FLOAT_EQ(dim().alpha, 1);  // the dimming stays for b
  EXPECT_TRUE(up());
  EXPECT_EQ(guiOrder(), 3);

  overlay().Hide(*b);
  EXPECT_EQ(b->parent(), holderB);
  Advance(0.15);
  EXPECT_GT(dim().alpha, 0);
  EXPECT_TRUE(up());
  EXPECT_EQ(guiOrder(), 3);  // only the end of the fade gives the interface its order back
  Advance(0.2);
  EXPECT_FLOAT_EQ(dim().alpha, 0);
  EXPECT_FALSE(up());
  EXPECT_EQ(guiOrder(), 5);
}

TEST_F(OverlayTest, SecondLiftOfTheSameObjectIsRefused) {
  GameObject* holder = a->parent();
  overlay().Show(*a);
  Advance(0.5);

  overlay().Show(*a);

  // Had the second Show recorded the parent again, it would have stored the overlay itself, and
  // Hide could not bring the object home.
  EXPECT_EQ(overlay().parents.size(), 1u);
  EXPECT_EQ(overlay().parents.at(a).get(), holder);
  EXPECT_FLOAT_EQ(dim().alpha, 1);
  overlay().Hide(*a);
  EXPECT_EQ(a->parent(), holder);
}

TEST_F(OverlayTest, LiftOfAnotherObjectFadesTheDimmingInAgain) {
  overlay().Show(*a);
  Advance(0.5);
  overlay().Show(*b);
  // A different object restarts the fade from 0, while repeating Show for the same one leaves
  // alpha at 1.
  EXPECT_FLOAT_EQ(dim().alpha, 0);
  Advance(0.17);
  EXPECT_LT(dim().alpha, 1);
  Advance(0.2);
  EXPECT_FLOAT_EQ(dim().alpha, 1);
}

TEST_F(OverlayTest, LoweringAnObjectThatIsNotLiftedChangesNothing) {
  GameObject* holder = b->parent();
  overlay().Show(*a);
  Advance(0.5);
  overlay().Hide(*b);
  Advance(0.5);
  EXPECT_EQ(b->parent(), holder);
  EXPECT_TRUE(up());
  EXPECT_FLOAT_EQ(dim().alpha, 1);
  EXPECT_EQ(guiOrder(), 3);
}

TEST_F(OverlayTest, LiftDuringTheFadeOutKeepsTheOverlayUp) {
  overlay().Show(*a);
  Advance(0.5);
  overlay().Hide(*a);
  // The fade-out is still running at this point. If its end were still to take effect later, it
  // would switch the overlay off with b inside it.
  Advance(0.1);
  overlay().Show(*b);
  Advance(0.6);  // past the end of the fade-out that was cut short
  EXPECT_TRUE(up());
  EXPECT_EQ(guiOrder(), 3);
  EXPECT_FLOAT_EQ(dim().alpha, 1);
}

TEST_F(OverlayTest, DimmingTakesNoTapsSoButtonsBelowAndTheBoardStillHearThem) {
  overlay().Show(*a);
  Advance(0.5);
  std::vector<Tap> taps;
  engine->input().Subscribe([&](const Tap& t) { taps.push_back(t); });

  TapUi(*engine, *b);  // under the dimming: switching to another booster must work
  EXPECT_EQ(clicked, b);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_TRUE(taps[0].overInterface);

  engine->input().DeliverTap({5, 5});  // dimmed, but no button there: the board hears it
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_FALSE(taps[1].overInterface);

  TapUi(*engine, *a);  // lifted above it
  EXPECT_EQ(clicked, a);
  ASSERT_EQ(taps.size(), 3u);
  EXPECT_TRUE(taps[2].overInterface);
}

}  // namespace
}  // namespace brisolia::testing
