/*
 * Switches the screen between the menu and a level by sliding two sets of panels in opposite
 * directions over one scene. StartLevel takes one health, sends the menu pieces out, brings the
 * level pieces in and starts the level through Grid and State; OpenMenu ends the attempt, closes
 * the level's windows and reverses the slides. Departing pieces move at once and arriving ones
 * after kArriveDelay, so the two sets overlap only briefly. inLevel_ records which side is
 * current, and Navigation reads it to choose between the pause and quit windows.
 */
#include "screens/Menu.h"

#include <string>

#include "account/AccountStore.h"
#include "board/Grid.h"
#include "boosters/BoosterButton.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/FreeHealthNotification.h"
#include "screens/GameOver.h"
#include "screens/MenuHeader.h"
#include "screens/Modal.h"
#include "screens/OutOfMoves.h"

namespace brisolia {

Ref<Menu> Menu::Singleton;

namespace {

constexpr Vec3 kZoomPoint{-1.2f, 6, 0};
constexpr float kZoomStep = 0.4f;
constexpr int kZoomTries = 30;

// As in the helpers below, an unset or destroyed target is skipped, so the other pieces still
// move.
void SlideX(const Ref<RectTransform>& rect, float to, float delay) {
  if (auto* r = rect.get()) Tween::AnchorX(*r, to, Menu::kSlideTime).Delay(delay);
}

void SlideY(const Ref<RectTransform>& rect, float to, float delay) {
  if (auto* r = rect.get()) Tween::AnchorY(*r, to, Menu::kSlideTime).Delay(delay);
}

void FadeTo(const Ref<FadeGroup>& group, float to, float delay) {
  if (auto* g = group.get()) Tween::Fade(*g, to, Menu::kSlideTime).Delay(delay);
}

}  // namespace

void Menu::Awake() {
  Singleton = this;
  engine().targetFrameRate = 60;
}

void Menu::Start() {
  Refresh();
  ZoomCamera();
  if (auto* notification = gameObject().GetComponent<FreeHealthNotification>()) notification->Run();
}

void Menu::Refresh() {
  auto& store = LevelStore::Singleton();
  const bool has = store.HasLevel();
  if (auto* o = startButton.get()) o->SetActive(has);
  if (auto* o = resetButton.get()) o->SetActive(!has);
  if (auto* label = comingSoon.get()) {
    // The stored level counts from zero and the label from one: level 0 of 20 reads "level  1/20".
    label->text = has ? "level  " + std::to_string(store.level() + 1) + "/" + std::to_string(store.totalLevels())
                      : "new levels coming soon..";
  }
}

void Menu::ZoomCamera() {
  auto& camera = engine().camera();
  // Widens the view until the point lies right of the left screen edge. The cap ends the loop
  // after adding at most 30 * 0.4 = 12 to the size.
  for (int i = 0; i < kZoomTries; ++i) {
    if (camera.WorldToViewport(kZoomPoint).x > 0) return;
    camera.orthographicSize += kZoomStep;
  }
}

void Menu::StartLevel() {
  // One press, one level start: further presses wait until the menu has slid away.
  if (engine().time() < startBlockedUntil_) return;
  // The old board is still sliding out; its clear would take the new layout's tiles with it.
  if (auto* grid = Grid::Singleton.get(); grid && grid->IsClearing()) return;
  auto& account = AccountStore::Singleton();
  if (account.health() == 0) {
    // Refused before anything has changed: no health is taken, no block is set and the menu stays
    // in place.
    if (onNoHealth) onNoHealth();
    return;
  }
  account.SubHealth();
  if (auto* header = MenuHeader::Singleton.get()) header->Refresh();
  // Departing pieces finish at 0.5 s, just as the block ends; arriving ones run on until 0.3 + 0.5
  // = 0.8 s.
  startBlockedUntil_ = engine().time() + kSlideTime;
  inLevel_ = true;

  SlideY(menuHeader, 180, 0);
  if (auto* r = levelHeader.get()) {
    r->gameObject().SetActive(true);
    // Starts from the same off-screen height that OpenMenu slides it back to.
    r->anchoredPosition.y = 200;
  }
  SlideY(levelHeader, 8, kArriveDelay);
  SlideX(boosters, boostersShownX, kArriveDelay);
  SlideX(settingsButton, 65, 0);
  SlideX(backButton, 65, kArriveDelay);
  SlideX(menuLeftButtons, -65, 0);
  SlideX(menuButtons, -800, 0);
  SlideX(float72, -72, 0);
  FadeTo(backdrop, 0, 0);

  if (auto* grid = Grid::Singleton.get()) grid->Show(kArriveDelay);
  if (auto* state = State::Singleton.get()) state->Init(LevelStore::Singleton().GetLevel());
}

void Menu::OpenMenu() {
  ++openCalls;
  inLevel_ = false;
  // Leaving ends the attempt: its pending sequences stop, and none of its windows stays over the menu.
  if (auto* state = State::Singleton.get()) state->EndAttempt();
  CloseLevelWindows();
  // An armed booster would stay lifted over the menu, with the dimming over it.
  if (auto* grid = Grid::Singleton.get(); grid && grid->currentBooster) {
    grid->SetBooster(std::nullopt);
    BoosterButton::DeactivateAll();
  }

  // Refreshed only after EndAttempt, because ending an attempt can pay a pending win through
  // GameOver::PayOut, which changes the gold and the level shown here.
  if (auto* header = MenuHeader::Singleton.get()) header->Refresh();
  Refresh();

  SlideY(menuHeader, 18, kArriveDelay);
  SlideY(levelHeader, 200, 0);
  SlideX(boosters, boostersHiddenX, 0);
  SlideX(settingsButton, -65, kArriveDelay);
  SlideX(backButton, -65, 0);
  SlideX(menuLeftButtons, 65, kArriveDelay);
  SlideX(menuButtons, 0, kArriveDelay);
  SlideX(float72, 72, 0);
  FadeTo(backdrop, 1, kArriveDelay);

  if (auto* grid = Grid::Singleton.get()) grid->Hide();
}

void Menu::CloseLevelWindows() {
  // Closing: their buttons ignore presses until the windows open again in a new attempt.
  if (auto* end = GameOver::Singleton.get()) {
    // Set even when the window is not open; GameOver::ShowModal clears it the next time the window
    // appears.
    end->closing = true;
    if (auto* window = end->modal.get(); window && window->IsOpen()) window->Hide();
  }
  if (auto* offer = OutOfMoves::Singleton.get()) {
    offer->closing = true;
    if (auto* window = offer->modal.get(); window && window->IsOpen()) window->Hide();
  }
}

}  // namespace brisolia
