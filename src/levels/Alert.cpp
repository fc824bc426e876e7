/*
 * Pops up short texts that shrink into place, hold, then fade and remove themselves. Show picks
 * the praise word and keeps the streak, while ShowLevel gives the level number. Both end in
 * ShowText, which makes a new object from a template for each call.
 */
#include "levels/Alert.h"

#include "levels/LevelStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Label.h"
#include "sound/SoundEffects.h"

namespace brisolia {

Ref<Alert> Alert::Singleton;

namespace {
constexpr double kStreakGap = 1.8;
constexpr double kClockSlack = 1e-6;
constexpr float kPopScale = 2.8f;
constexpr float kPopTime = 0.3f;
constexpr float kFadeTime = 0.24f;
constexpr float kShrinkTime = 0.3f;
constexpr float kPraiseHold = 0.6f;
constexpr float kLevelHold = 0.9f;
}  // namespace

void Alert::Awake() { Singleton = this; }

void Alert::Show(int count) {
  const double now = engine().time();
  // The clock sums frame times, so a gap of exactly 1.8 s may read a hair short of it.
  // Without an earlier praise there is no streak, however early in the game this one comes.
  counter_ = praised_ && now - lastTime_ < kStreakGap - kClockSlack ? counter_ + 1 : 0;
  lastTime_ = now;
  praised_ = true;
  const char* word = count <= 16 ? "cool" : count <= 30 ? "great" : "amazing";
  std::string text = word;
  // counter_ is 0 for the first praise, so a second one within the gap shows x2.
  if (counter_ > 0) text = "<size=90><color=red>x" + std::to_string(counter_ + 1) + "</color></size>\n" + text;
  ShowText(defaultTemplate, text, kPraiseHold);
  SoundEffects::Play(SoundEffects::Effect::Praise);
}

void Alert::ShowLevel() {
  ShowText(levelTemplate, "level " + std::to_string(LevelStore::Singleton().level() + 1), kLevelHold);
}

void Alert::ShowText(const Template& tmpl, const std::string& text, float hold) {
  if (!tmpl) return;
  GameObject& object = engine().Instantiate(tmpl, &gameObject());
  object.SetActive(true);
  if (auto* label = object.GetComponentInChildren<Label>()) label->text = text;
  // Set before the tween starts, so the text begins at 2.8 times its size and lands at 1.
  object.localScale = {kPopScale, kPopScale, 1};
  Ref<GameObject> ref(object);
  Tween::Scale(object, 1.f, kPopTime).OnComplete([ref, hold] {
    // The object may be gone by the time the tween ends, hence a Ref and a fresh check here.
    GameObject* o = ref.get();
    if (!o) return;
    if (auto* group = o->GetComponentInChildren<FadeGroup>()) Tween::Fade(*group, 0, kFadeTime).Delay(hold);
    // Fade and shrink both wait out the hold, and the shrink is the longer, so the object goes
    // after both have ended. Praise lasts 0.3 + 0.6 + 0.3 = 1.2 in all.
    Tween::Scale(*o, 0.f, kShrinkTime).Delay(hold).OnComplete([ref] {
      if (GameObject* gone = ref.get()) gone->engine().Destroy(*gone);
    });
  });
}

}  // namespace brisolia
