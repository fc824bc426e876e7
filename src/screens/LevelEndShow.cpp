/*
 * Animates a win whose result is already on the window: Play reads the star sprites and the gold,
 * hides the final look and brings it back through delayed tweens. The sprites must therefore be
 * set before Play, as GameOver::Win does by paying out first. Finish restores the final look and
 * raises generation_, which turns the callbacks of an earlier Play into no-ops.
 */
#include "screens/LevelEndShow.h"

#include <cmath>

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace brisolia {

namespace {
constexpr float kPopScale = 1.3f;
constexpr float kPopUp = 0.14f;
constexpr float kPopDown = 0.18f;
}  // namespace

void LevelEndShow::Awake() {
  auto& source = gameObject().AddComponent<AudioSource>();
  source.volume = 0.3f;
  source.priority = 190;
  source_ = &source;
}

void LevelEndShow::Finish() {
  ++generation_;
  for (auto& star : stars)
    if (auto* image = star.get()) image->gameObject().SetLocalScale(1);
  for (auto& slot : slots)
    if (auto* image = slot.get()) image->SetEnabled(false);
  if (auto* label = goldText.get()) label->SetEnabled(true);
  if (auto* label = goldCount.get()) label->text.clear();
}

void LevelEndShow::Play(int gold) {
  Finish();
  const unsigned gen = generation_;
  Ref<LevelEndShow> self(this);
  // True only while this component exists and no later Play or Finish has raised the generation.
  auto current = [self, gen] { return self && self->generation_ == gen; };

  int earned = 0;
  for (size_t i = 0; i < stars.size(); ++i) {
    auto* image = stars[i].get();
    if (!image || image->sprite != earnedSprite) continue;  // an outline stands from the start
    // Until it pops in, the earned star's place shows the outline an unearned one has.
    Ref<Image> slot = slots[i];
    if (auto* s = slot.get()) s->SetEnabled(true);
    GameObject& o = image->gameObject();
    o.SetLocalScale(0);
    Ref<GameObject> ref(o);
    // Only earned stars advance the counter, so no gap is left for an outline; three earned stars
    // start at 0.35, 0.65 and 0.95 s.
    Tween::Scale(o, kPopScale, kPopUp).Delay(kFirstStar + kStarGap * earned++).OnComplete([ref, slot, self, current] {
      if (!current()) return;
      if (auto* s = slot.get()) s->SetEnabled(false);
      if (auto* g = ref.get()) Tween::Scale(*g, 1.f, kPopDown);
      auto* show = self.get();
      // No null check is needed here, as current() has just confirmed self.
      if (show->engine().preferences().GetInt("switch_sounds", 1) != 1) return;
      if (auto* s = show->source_.get(); s && show->starSound) s->PlayOneShot(show->starSound, 1);
    });
  }

  auto* shown = goldText.get();
  auto* counting = goldCount.get();
  if (!shown || !counting || gold <= 0) return;
  shown->SetEnabled(false);
  counting->text = "+0";
  Ref<Label> countRef(counting), shownRef(shown);
  // Shared by the tween's getter and setter, which both outlive this call.
  auto value = std::make_shared<float>(0.f);
  Tween::Float(
      Ref<Object>(counting), [value] { return *value; },
      [value, countRef, current](float v) {
        *value = v;
        if (auto* l = countRef.get(); l && current()) l->text = "+" + std::to_string(static_cast<int>(std::lround(v)));
      },
      static_cast<float>(gold), kCountTime)
      .Delay(kCountDelay)
      .OnComplete([countRef, shownRef, current] {
        // A stale count must not touch the labels, which a newer Play may have hidden again for
        // its own count.
        if (!current()) return;
        if (auto* l = countRef.get()) l->text.clear();
        if (auto* l = shownRef.get()) l->SetEnabled(true);
      });
}

}  // namespace brisolia
