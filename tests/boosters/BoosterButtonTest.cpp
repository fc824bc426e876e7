/*
 * Drives the booster bar with taps and checks what arming, disarming and firing a booster leave
 * behind. A tap reaches a button through the engine's input, after which the grid holds the armed
 * booster and the overlay has lifted that button; a later tap on a board cell spends it. The tests
 * read this shared state from the grid, the overlay singleton, the canvas order and the recorded
 * preference writes. They run frames between steps, so that the settled state is what gets
 * checked.
 */
#include <gtest/gtest.h>

#include "boosters/BoosterButton.h"
#include "boosters/BoosterStore.h"
#include "boosters/LevelScreenWorld.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Overlay.h"

namespace brisolia::testing {
namespace {

class BoosterButtonTest : public BoosterFixture {
 protected:
  // Forgets the writes recorded so far, so that a later look at writes() sees only what the test
  // itself caused.
  void Start() {
    Play(Level(NoPairs()));
    prefs->ClearWrites();
  }
  // The null test comes first, so an unbound text reads as hidden instead of being dereferenced.
  bool HintShown() { return grid().boosterText && grid().boosterText->gameObject().activeSelf(); }
  bool Lifted(BoosterType t) { return Overlay::Singleton->IsLifted(button(t).gameObject()); }
  bool Bordered(BoosterType t) { return button(t).border->activeSelf(); }
  float Scale(BoosterType t) { return button(t).gameObject().localScale.x; }
  bool OverlayUp() { return Overlay::Singleton->gameObject().activeSelf(); }

  // Checks the parent too, since a button could look normal and still hang outside the bar.
  void ExpectRest(BoosterType t) {
    EXPECT_FALSE(Lifted(t));
    EXPECT_FALSE(Bordered(t));
    EXPECT_FLOAT_EQ(Scale(t), 1.0f);
    EXPECT_EQ(button(t).gameObject().parent(), &screen.boosters->gameObject());
  }
  void ExpectArmed(BoosterType t) {
    // ASSERT leaves this helper before the empty optional is dereferenced below; the calling test
    // itself goes on.
    ASSERT_TRUE(grid().currentBooster.has_value());
    EXPECT_EQ(*grid().currentBooster, t);
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(Lifted(t));
    EXPECT_TRUE(Bordered(t));
    EXPECT_FLOAT_EQ(Scale(t), 1.2f);
  }
};

TEST_F(BoosterButtonTest, ButtonsStartAtRestWithTheStockShown) {
  Start();
  EXPECT_EQ(BoosterButton::all.size(), 3u);
  EXPECT_FALSE(HintShown());
  EXPECT_FALSE(OverlayUp());
  EXPECT_EQ(button(BoosterType::Bomb).countText->text, "5");
  EXPECT_EQ(button(BoosterType::Dynamite).countText->text, "10");
  EXPECT_EQ(button(BoosterType::Spinner).countText->text, "5");
}

TEST_F(BoosterButtonTest, TapArmsTheBoosterAndLiftsItsButton) {
  Start();
  ClickBooster(BoosterType::Bomb);
  EXPECT_TRUE(OverlayUp());
  // The GUI canvas starts at order 5 and the overlay canvas at 4, so 3 puts the GUI beneath the
  // overlay until disarming brings back 5.
  EXPECT_EQ(gui->GetComponent<Canvas>()->sortingOrder, 3);
  Advance(0.2);
  ExpectArmed(BoosterType::Bomb);
  ExpectRest(BoosterType::Dynamite);
  ExpectRest(BoosterType::Spinner);
  EXPECT_EQ(state().moves(), 72);
  EXPECT_TRUE(prefs->writes().empty());  // arming spends nothing
}

TEST_F(BoosterButtonTest, TappingTheArmedButtonAgainDisarmsIt) {
  Start();
  ClickBooster(BoosterType::Bomb);
  Advance(0.5);

  ClickBooster(BoosterType::Bomb);  // the lifted button still takes the tap
  Advance(0.5);

  EXPECT_FALSE(grid().currentBooster.has_value());
  EXPECT_FALSE(HintShown());
  ExpectRest(BoosterType::Bomb);
  EXPECT_FALSE(OverlayUp());
  EXPECT_EQ(gui->GetComponent<Canvas>()->sortingOrder, 5);
}

TEST_F(BoosterButtonTest, ArmingAnotherKindDisarmsTheFirst) {
  Start();
  ClickBooster(BoosterType::Bomb);
  Advance(0.5);

  // The dynamite button sits under the dimming, which swallows taps: it is pressed as
  // the scene binds it (during play the bar's own buttons are lifted one at a time).
  button(BoosterType::Dynamite).Toggle();
  Advance(0.5);

  ExpectArmed(BoosterType::Dynamite);
  ExpectRest(BoosterType::Bomb);
  // The one entry belongs to the dynamite button; a second would mean the bomb button was never
  // put back.
  EXPECT_EQ(Overlay::Singleton->parents.size(), 1u);
  EXPECT_TRUE(OverlayUp());
}

TEST_F(BoosterButtonTest, EmptyStockIgnoresTheTap) {
  // SubCount has no lower bound, so a negative stock can occur and must be refused just as 0 is.
  for (int stock : {0, -2}) {
    SCOPED_TRACE(stock);
    BoosterWorld w;
    w.prefs->SetInt("bombs", stock);
    w.Play(BoardWorld::Level(BoardWorld::NoPairs()));

    w.ClickBooster(BoosterType::Bomb);
    w.Advance(0.5);

    EXPECT_FALSE(w.grid().currentBooster.has_value());
    EXPECT_FALSE(w.grid().boosterText->gameObject().activeSelf());
    EXPECT_FALSE(w.button(BoosterType::Bomb).border->activeSelf());
    EXPECT_FLOAT_EQ(w.button(BoosterType::Bomb).gameObject().localScale.x, 1.0f);
    EXPECT_FALSE(Overlay::Singleton->gameObject().activeSelf());
    EXPECT_TRUE(Overlay::Singleton->parents.empty());
  }
}

TEST_F(BoosterButtonTest, CountFollowsTheStockAtTheNextFixedUpdate) {
  Start();
  BoosterStore::Singleton().AddBomb();
  // Still the old number: the label is rewritten at a fixed update, not by AddBomb.
  EXPECT_EQ(button(BoosterType::Bomb).countText->text, "5");
  NextFixedUpdate(*engine);
  EXPECT_EQ(button(BoosterType::Bomb).countText->text, "6");
  // Whatever else wrote into the label, the stock is back at the next one.
  button(BoosterType::Bomb).countText->text = "x";
  NextFixedUpdate(*engine);
  EXPECT_EQ(button(BoosterType::Bomb).countText->text, "6");
  BoosterStore::Singleton().AddBomb();
  NextFixedUpdate(*engine);
  EXPECT_EQ(button(BoosterType::Bomb).countText->text, "7");
}

TEST_F(BoosterButtonTest, FiringSpendsOneBoosterNoMoveAndDisarms) {
  Start();
  ClickBooster(BoosterType::Dynamite);
  Advance(0.5);
  Gem* gem = At(4, 4);

  TapCell(4, 4);

  // One dynamite is spent, 10 to 9, yet three keys are written, because the store saves its whole
  // stock on a change.
  EXPECT_EQ(prefs->writes(),
            (std::vector<std::pair<std::string, int>>{{"dynamites", 9}, {"bombs", 5}, {"spinners", 5}}));
  EXPECT_FALSE(grid().currentBooster.has_value());
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(At(4, 4), gem);  // the piece fires on its first update, not inside the tap
  Advance(1.0 / 60);
  EXPECT_EQ(At(4, 4), nullptr);
  Advance(0.5);
  EXPECT_EQ(state().moves(), 72);
  ExpectRest(BoosterType::Dynamite);
  EXPECT_FALSE(OverlayUp());
  EXPECT_EQ(button(BoosterType::Dynamite).countText->text, "9");
}

}  // namespace
}  // namespace brisolia::testing
