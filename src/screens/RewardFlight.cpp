/*
 * Sends icons along curved paths from a screen point into a counter. Fly starts a flight at once
 * or, while covered() holds, parks it in waiting_ for Update to launch later. Launch creates the
 * tweened icons, and each one's completion destroys it and calls Land. The count in flying_ spans
 * overlapping flights, so the counter stays lifted until the last icon is in.
 */
#include "screens/RewardFlight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingLift.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

Ref<RewardFlight> RewardFlight::Singleton;

namespace {
constexpr float kBumpScale = 1.12f;
constexpr float kBumpUp = 0.05f;
constexpr float kBumpDown = 0.12f;
constexpr float kArc = 0.25f;  ///< sideways bow of the path, as a share of its length
}  // namespace

void RewardFlight::Awake() {
  Singleton = this;
  auto& source = gameObject().AddComponent<AudioSource>();
  source.volume = 0.25f;
  source.priority = 180;
  source_ = &source;
}

Vec2 RewardFlight::ScreenCentre() const {
  const Vec2 screen = engine().screenSize();
  return {screen.x / 2, screen.y / 2};
}

void RewardFlight::Fly(const std::string& sprite, Vec2 fromPixel, GameObject& target, GameObject& bump, int amount) {
  if (amount <= 0) return;
  // The objects are held as Refs because they may be destroyed while the flight waits; Launch then
  // drops it.
  Pending flight{sprite, fromPixel, Ref<GameObject>(target), Ref<GameObject>(bump), amount};
  if (covered && covered()) waiting_.push_back(std::move(flight));
  else Launch(flight);
}

void RewardFlight::Update(float /*deltaTime*/) {
  if (waiting_.empty() || (covered && covered())) return;
  auto ready = std::move(waiting_);
  waiting_.clear();
  for (auto& flight : ready) Launch(flight);
}

double RewardFlight::QuietUntil(double now) const {
  // A waiting flight needs Update to keep asking covered(), as no event here reports the screen
  // free.
  return waiting_.empty() ? std::numeric_limits<double>::infinity() : now;
}

void RewardFlight::Launch(const Pending& flight) {
  auto* area = layer.get();
  auto* targetObject = flight.target.get();
  auto* bumpObject = flight.bump.get();
  if (!area || !targetObject || !bumpObject) return;
  GameObject& target = *targetObject;
  const std::string& sprite = flight.sprite;
  const Vec2 fromPixel = flight.from;
  const int amount = flight.amount;
  UiPlacement placed;
  if (!engine().ui().Place(*area, placed) || !placed.canvas) return;
  const float f = engine().ui().ScaleFactor(*placed.canvas);
  const float screenH = engine().screenSize().y;
  // Window pixels count down from the top, canvas units up from the bottom: at height 1000 and f
  // 2, pixel (200, 300) becomes (100, 350).
  auto toUnits = [&](Vec2 px) { return Vec2{px.x / f, (screenH - px.y) / f}; };
  const Vec2 from = toUnits(fromPixel);
  const Vec2 to = toUnits(engine().ui().PixelCentre(target));
  // At right angles to the path: from (0, 0) to (100, 0) gives (0, 25).
  const Vec2 bow{-(to.y - from.y) * kArc, (to.x - from.x) * kArc};

  // Lifted only after the early returns, since without a landing icon nothing would lower it
  // again.
  if (auto* lift = counterLift.get()) lift->lifted = true;
  const int icons = std::min(amount, kMostIcons);
  Ref<RewardFlight> self(this);
  Ref<GameObject> bumpRef(bumpObject);
  for (int i = 0; i < icons; ++i) {
    auto& icon = engine().CreateObject("flyingIcon", area);
    auto& rect = icon.AddComponent<RectTransform>();
    // A little spread at the start, so a handful reads as a handful.
    const float spread = icons > 1 ? 90.f : 0.f;
    // Points on a circle of radius 90, 2.4 radians apart; a lone icon starts at the source itself.
    const Vec2 start{from.x + spread * std::cos(i * 2.4f), from.y + spread * std::sin(i * 2.4f)};
    rect.Anchor({0, 0}, start, {kIconSize, kIconSize});
    auto& image = icon.AddComponent<Image>();
    image.sprite = sprite;
    image.raycastTarget = false;
    image.preserveAspect = true;
    // Keeps the icon invisible until its delayed tween begins.
    icon.localScale = {0, 0, 1};
    ++flying_;
    RectTransform* r = &rect;
    GameObject* o = &icon;
    const float side = (i % 2 == 0 ? 1.f : -0.6f);
    Tween::Float(
        Ref<Object>(o), [] { return 0.f; },
        [r, o, start, to, bow, side](float k) {
          // Zero at both ends, so the path still meets start and target; even icons bow fully at
          // halfway, odd ones 0.6 as far to the other side.
          const float bend = std::sin(k * 3.14159265f) * side;
          r->anchoredPosition = {start.x + (to.x - start.x) * k + bow.x * bend,
                                 start.y + (to.y - start.y) * k + bow.y * bend};
          // Pops up, then shrinks into the counter.
          const float s = k < 0.2f ? k / 0.2f * 1.15f : 1.15f - 0.45f * (k - 0.2f) / 0.8f;
          // s climbs from 0 to 1.15 at k 0.2, then falls to 0.7 at k 1.
          o->localScale = {s, s, 1};
        },
        1.f, kFlightTime)
        .Delay(kStagger * i)
        .OnComplete([self, bumpRef, iconRef = Ref<GameObject>(o)] {
          // The engine is reached through the icon, since the RewardFlight itself may be gone by
          // now.
          if (auto* g = iconRef.get()) g->engine().Destroy(*g);
          auto* flight = self.get();
          if (!flight) return;
          --flight->flying_;
          if (auto* b = bumpRef.get()) flight->Land(*b);
          if (flight->flying_ == 0)
            if (auto* lift = flight->counterLift.get()) lift->lifted = false;
        });
  }
}

void RewardFlight::Land(GameObject& bump) {
  Tween::Pulse(bump, kBumpScale, kBumpUp, kBumpDown);
  // A missing preference counts as on.
  if (engine().preferences().GetInt("switch_sounds", 1) != 1) return;
  if (auto* s = source_.get(); s && landSound) s->PlayOneShot(landSound, 1);
}

}  // namespace brisolia
