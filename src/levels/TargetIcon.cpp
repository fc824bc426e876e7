/*
 * Keeps a header icon's number and tick in step with its target, and animates collected gems
 * towards it. Fly adds a temporary picture and raises inFlight_; when its tween completes, Land
 * lowers inFlight_, rewrites the icon, pulses it and tells the header. Since shownCount adds
 * inFlight_ to the rules' count, a count that drops from 5 to 4 as a gem sets off still reads 5
 * until it lands. FixedUpdate picks up count changes made elsewhere.
 */
#include "levels/TargetIcon.h"

#include <limits>
#include <string>

#include "levels/LevelHeader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "sound/SoundEffects.h"

namespace brisolia {

namespace {
constexpr float kFlyerSize = 110;  // canvas units, about a gem on the board
constexpr float kArrivalScale = 0.7f;
constexpr float kPulseScale = 1.3f;
constexpr float kPulseTime = 0.1f;
}  // namespace

void TargetIcon::Start() {
  auto* picture = image.get();
  if (!picture || !target) return;
  // A value without a picture in `images` leaves the sprite as it is.
  if (target->value >= 0 && target->value < static_cast<int>(images.size())) picture->sprite = images[target->value];
  Show();
}

// Compares with the label and tick themselves, not shownAs_, so both must really match before the
// icon counts as quiet.
double TargetIcon::QuietUntil(double now) const {
  // The icon mirrors the count: quiet once it shows it.
  if (!target) return std::numeric_limits<double>::infinity();
  const int shown = shownCount();
  auto* label = countText.get();
  auto* t = tick.get();
  const bool labelDone = !label || label->text == std::to_string(shown);
  const bool tickDone = !t || t->activeSelf() == (shown == 0);
  return labelDone && tickDone ? std::numeric_limits<double>::infinity() : now;
}

void TargetIcon::FixedUpdate() {
  // The count moves a few times a level: the icon is written again only then.
  if (!target || shownCount() != shownAs_) Show();
}

void TargetIcon::Show() {
  if (!target) return;
  const int shown = shownCount();
  shownAs_ = shown;
  if (auto* label = countText.get()) label->text = std::to_string(shown);
  if (auto* t = tick.get()) t->SetActive(shown == 0);
}

void TargetIcon::Fly(Vec2 from) {
  auto* layer = flightLayer.get();
  auto* picture = image.get();
  if (!layer || !picture || !target) return;
  auto& ui = engine().ui();
  const RectF area = ui.PixelRect(*layer);
  const RectF goal = ui.PixelRect(picture->gameObject());
  const Canvas* canvas = nullptr;
  for (GameObject* o = layer; o && !canvas; o = o->parent()) canvas = o->GetComponent<Canvas>();
  const float scale = canvas ? ui.ScaleFactor(*canvas) : 0;
  // Both conversions below divide by the scale, so without a canvas there is no flight and the
  // count is not held back.
  if (scale <= 0) return;
  // Canvas units from the layer's top-left corner, y up.
  const auto local = [&](Vec2 px) { return Vec2{(px.x - area.x) / scale, -(px.y - area.y) / scale}; };
  const Vec2 start = local(from);
  const Vec2 end = local({goal.x + goal.w / 2, goal.y + goal.h / 2});

  auto& flyer = engine().CreateObject("flyingTarget", layer);
  auto& rect = flyer.AddComponent<RectTransform>().Anchor({0, 1}, start, {kFlyerSize, kFlyerSize});
  auto& img = flyer.AddComponent<Image>();
  img.sprite = picture->sprite;
  img.raycastTarget = false;
  ++inFlight_;
  Tween::AnchorX(rect, end.x, kFlightTime);
  // The rise eases in, so the gem lifts off the board before it speeds up towards the header.
  Tween::Float(
      Ref<Object>(rect), [start] { return 0.f; },
      [r = Ref<RectTransform>(rect), start, end](float t) {
        // Only y is set here; x is read back because the AnchorX tween is moving it. With t * t
        // the gem has made a quarter of its rise at half time.
        if (auto* p = r.get()) p->anchoredPosition = {p->anchoredPosition.x, start.y + (end.y - start.y) * t * t};
      },
      1.f, kFlightTime);
  Ref<TargetIcon> self(this);
  Ref<GameObject> gone(flyer);
  // This tween lasts as long as the two moves, so its end is the landing. The flyer or the icon
  // may be gone by then, hence the Refs.
  Tween::Scale(flyer, kArrivalScale, kFlightTime).OnComplete([self, gone] {
    if (auto* o = gone.get()) o->engine().Destroy(*o);
    if (auto* icon = self.get()) icon->Land();
  });
}

void TargetIcon::Land() {
  if (inFlight_ > 0) --inFlight_;
  Show();
  GameObject& o = gameObject();
  Ref<GameObject> ref(o);
  Tween::Scale(o, kPulseScale, kPulseTime).OnComplete([ref] {
    if (auto* icon = ref.get()) Tween::Scale(*icon, 1.f, kPulseTime);
  });
  SoundEffects::Play(SoundEffects::Effect::Target);
  if (auto* header = LevelHeader::Singleton.get()) header->TargetLanded();
}

}  // namespace brisolia
