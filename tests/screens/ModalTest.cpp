/*
 * Checks a window's opening and closing as animations over time, on an engine holding one
 * hand-built window and no game. The fixture wires the two fade groups into Modal; the tests call
 * Show and Hide, advance the clock and compare alpha, scale and active state with the two resting
 * states. The last two tests cut one animation short with the other, where the later call has to
 * win.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/RectTransform.h"
#include "screens/Modal.h"

namespace brisolia::testing {
namespace {

/// One window: a background layer and a panel, each with its fade group, closed at first.
class ModalTest : public ::testing::Test {
 protected:
  // The Modal sits on the window, which stays active; bg and panel, which it switches on and off,
  // are children of that window and start inactive.
  ModalTest() : engine(EngineConfig{.assetsDir = BRISOLIA_TEST_ASSETS}) {
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& window = engine.CreateObject("Window", &canvas);
    window.AddComponent<RectTransform>().Stretch();
    auto& back = engine.CreateObject("bg", &window);
    back.AddComponent<RectTransform>().Stretch();
    bg = &back.AddComponent<FadeGroup>();
    auto& panelObject = engine.CreateObject("panel", &window);
    panelObject.AddComponent<RectTransform>().Anchor({0.5f, 0.5f}, {0, 0}, {900, 1200});
    panel = &panelObject.AddComponent<FadeGroup>();
    modal = &window.AddComponent<Modal>();
    modal->bg = bg;
    modal->modal = panel;
    back.SetActive(false);
    panelObject.SetActive(false);
  }

  // The closed state rests at scale 0.9 and not at 0.62, because the next Show shrinks the panel
  // from there.
  void ExpectClosed() {
    EXPECT_FALSE(bg->gameObject().activeSelf());
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(bg->alpha, 0);
    EXPECT_FLOAT_EQ(panel->alpha, 0);
    EXPECT_EQ(panel->gameObject().localScale, (Vec3{0.9f, 0.9f, 1}));
  }
  void ExpectOpen() {
    EXPECT_TRUE(bg->gameObject().activeSelf());
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(bg->alpha, 1);
    EXPECT_FLOAT_EQ(panel->alpha, 1);
    EXPECT_EQ(panel->gameObject().localScale, (Vec3{0.62f, 0.62f, 1}));
  }

  Engine engine;
  // These point into objects that the engine holds, so they are valid no longer than it is.
  FadeGroup* bg = nullptr;
  FadeGroup* panel = nullptr;
  Modal* modal = nullptr;
};

TEST_F(ModalTest, ShowFadesInWhileThePanelShrinksToItsRestingScale) {
  modal->Show();
  EXPECT_TRUE(bg->gameObject().activeSelf());
  EXPECT_TRUE(panel->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(bg->alpha, 0);
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  EXPECT_EQ(panel->gameObject().localScale, (Vec3{0.9f, 0.9f, 1}));

  // 0.14 s is half the running time, where out-quad gives 1 - 0.5 * 0.5 = 0.75; the later 0.16 s
  // carries the clock past the end at 0.28 s.
  engine.Advance(0.14);
  EXPECT_GT(bg->alpha, 0.5f);  // out-quad: past half way at half time
  EXPECT_LT(bg->alpha, 1);
  EXPECT_FLOAT_EQ(panel->alpha, bg->alpha);
  EXPECT_GT(panel->gameObject().localScale.x, 0.62f);
  EXPECT_LT(panel->gameObject().localScale.x, 0.9f);

  engine.Advance(0.16);
  ExpectOpen();
}

TEST_F(ModalTest, HideLeavesItOffAtZeroAndScaleNineTenthsThenShowStartsFromThere) {
  modal->Show();
  engine.Advance(0.5);
  ExpectOpen();

  modal->Hide();
  engine.Advance(0.14);
  EXPECT_TRUE(panel->gameObject().activeSelf());  // still fading
  EXPECT_GT(panel->alpha, 0);
  EXPECT_LT(panel->alpha, 1);
  engine.Advance(0.16);
  ExpectClosed();

  modal->Show();
  EXPECT_FLOAT_EQ(bg->alpha, 0);
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  EXPECT_EQ(panel->gameObject().localScale, (Vec3{0.9f, 0.9f, 1}));
  engine.Advance(0.3);
  ExpectOpen();
}

TEST_F(ModalTest, ShowDuringAClosingKeepsTheWindowOpen) {
  modal->Show();
  engine.Advance(0.5);
  modal->Hide();
  engine.Advance(0.1);

  modal->Show();
  // The closing had 0.18 s left to run; were it still alive, it would switch both objects off
  // within this wait.
  engine.Advance(0.5);  // past the end of the closing that was cut short
  ExpectOpen();
}

TEST_F(ModalTest, HideDuringAnOpeningClosesTheWindow) {
  modal->Show();
  engine.Advance(0.1);
  modal->Hide();
  // Likewise the opening's last 0.18 s must not bring the alphas back up to 1.
  engine.Advance(0.5);
  ExpectClosed();
}

}  // namespace
}  // namespace brisolia::testing
