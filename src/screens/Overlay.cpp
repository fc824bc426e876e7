#include "screens/Overlay.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

Ref<Overlay> Overlay::Singleton;

namespace {
constexpr int kGuiOrderLifted = 3;
constexpr int kGuiOrderRest = 5;
constexpr float kFadeIn = 0.34f;
constexpr float kFadeOut = 0.3f;
constexpr int kOverlayCanvasOrder = 4;  // the dimming's canvas: the lifted world draws just above it
constexpr int kAboveBackdrop = -99;     // the level backdrop stays dimmed
}  // namespace

void Overlay::Awake() {
  Singleton = this;
  gameObject().SetActive(false);
}

bool Overlay::IsLifted(const GameObject& object) const { return parents.count(const_cast<GameObject*>(&object)) > 0; }

void Overlay::Show(GameObject& object) {
  // An object destroyed while lifted would otherwise hold the dimming up for ever
  // (and its address could come back as a new object's).
  for (auto it = lifted_.begin(); it != lifted_.end();) {
    if (it->second) {
      ++it;
      continue;
    }
    parents.erase(it->first);
    it = lifted_.erase(it);
  }
  if (IsLifted(object) || !object.parent()) return;
  parents.emplace(&object, Ref<GameObject>(object.parent()));
  lifted_.emplace(&object, Ref<GameObject>(object));
  engine().ui().SetParentKeepScreen(object, gameObject());
  gameObject().SetActive(true);
  if (auto* canvas = canvasGUI.get()) canvas->sortingOrder = kGuiOrderLifted;
  if (auto* group = canvasGroup.get()) group->alpha = 0;
  FadeTo(1, kFadeIn, false);
}

void Overlay::Hide(GameObject& object) {
  auto it = parents.find(&object);
  if (it == parents.end()) return;
  if (auto* parent = it->second.get()) engine().ui().SetParentKeepScreen(object, *parent);
  parents.erase(it);
  lifted_.erase(&object);
  if (!parents.empty()) return;
  FadeTo(0, kFadeOut, true);
}

void Overlay::LiftWorld() {
  if (gameObject().activeSelf()) engine().SetWorldLift(Engine::WorldLift{kAboveBackdrop, kOverlayCanvasOrder});
}

void Overlay::SwitchOff() {
  gameObject().SetActive(false);
  if (auto* canvas = canvasGUI.get()) canvas->sortingOrder = kGuiOrderRest;
  engine().SetWorldLift(std::nullopt);
}

void Overlay::FadeTo(float to, float duration, bool switchOffAtEnd) {
  FadeGroup* group = canvasGroup.get();
  if (!group) {
    if (switchOffAtEnd) SwitchOff();
    return;
  }
  // A lift during the fade-out must not be switched off by that fade's end.
  Tween::Stop(*group);
  auto tween = Tween::Fade(*group, to, duration);
  if (switchOffAtEnd) {
    Ref<Overlay> self(this);
    tween.OnComplete([self] {
      if (auto* overlay = self.get()) overlay->SwitchOff();
    });
  }
}

}  // namespace brisolia
