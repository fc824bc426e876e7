/*
 * Runs a menu offer whose state is kept both in `visible` and in a stored flag, so an offer nobody
 * took is up again after a restart. The fixed update raises it at zero health when the stored day
 * differs from today, and a tap takes it down, grants the health and starts the closing
 * animations.
 */
#include "account/Float72.h"

#include <ctime>
#include <limits>

#include "account/AccountStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NotificationService.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "screens/MenuHeader.h"

namespace brisolia {

Ref<Float72> Float72::Singleton;

namespace {

// A `worldY` of 2 ends at anchor 200, because the rect is placed in canvas units. A heart without
// a RectTransform stays where it is.
void MoveHeartTo(FadeGroup& heart, float worldY, float duration) {
  if (auto* rect = heart.gameObject().GetComponent<RectTransform>())
    Tween::AnchorY(*rect, worldY * Float72::kUnitsPerWorld, duration);
}

}  // namespace

int Float72::LocalDay(long long epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 5 March 2024 gives 20240000 + 300 + 5 =
  // 20240305.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void Float72::Awake() {
  Singleton = this;
  Check();
  if (auto* h = heart.get()) h->alpha = 0;
}

void Float72::Start() {
  if (visible) Show();
}

// Infinity goes with exactly the state in which FixedUpdate returns early, so the two conditions
// must change together.
double Float72::QuietUntil(double now) const {
  // With no health it watches the device clock for a new day: that is not on the game clock.
  return visible || AccountStore::Singleton().health() != 0 ? std::numeric_limits<double>::infinity() : now;
}

void Float72::FixedUpdate() {
  if (visible || AccountStore::Singleton().health() != 0) return;
  auto& prefs = engine().preferences();
  // The notification service carries the game's device clock (settable in tests).
  const int today = LocalDay(engine().notifications().Now());
  if (prefs.GetInt(kDayKey, 0) == today) return;
  // A tap does not clear the day, so running out of health again on the same day does not bring
  // the offer back.
  prefs.SetInt(kDayKey, today);
  Show();
}

void Float72::Check() {
  visible = engine().preferences().GetInt(kKey, 0) == 1;
  if (visible) Show();
}

void Float72::Show() {
  visible = true;
  // Undoes what the closing animations of HandleClick leave behind: a label scaled to 0 and
  // inactive, and a heart raised by 2 world units.
  if (auto* t = text.get()) {
    t->gameObject().SetActive(true);
    t->gameObject().SetLocalScale(1);
  }
  if (auto* h = heart.get()) {
    h->alpha = 0;
    MoveHeartTo(*h, 0, 0.01f);
  }
  engine().preferences().SetInt(kKey, 1);
}

void Float72::HandleClick() {
  if (!visible) return;
  // Cleared before anything is granted, so a second tap stops at the check above.
  visible = false;
  {
    PreferenceBatch claim(engine().preferences());  // the offer taken and its health: both or neither
    engine().preferences().SetInt(kKey, 0);
    if (auto* header = MenuHeader::Singleton.get()) header->AddHealth(kHealth, engine().ui().PixelCentre(gameObject()));
    else AccountStore::Singleton().AddHealth(kHealth);
  }
  if (auto* h = heart.get()) {
    h->alpha = 1;
    Tween::Fade(*h, 0, 0.8f);
    MoveHeartTo(*h, 2, 1.2f);
  }
  if (auto* t = text.get()) {
    // The tween callbacks run after this method has returned, so they hold a Ref and look the
    // label up again each time.
    Ref<GameObject> label(t->gameObject());
    Tween::Scale(t->gameObject(), 1.1f, 0.12f).OnComplete([label] {
      if (auto* o = label.get())
        Tween::Scale(*o, 0.f, 0.34f).OnComplete([label] {
          if (auto* l = label.get()) l->SetActive(false);
        });
    });
  }
}

}  // namespace brisolia
