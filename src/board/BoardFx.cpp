/*
 * Spawns short-lived sprites animated by tweens and shakes the camera. Each sprite destroys its
 * own object when its fade ends, and the callbacks hold a Ref that they check first, since the
 * object may be gone by then. The shake is the only state kept between frames: Shake sets it,
 * Update plays it out, and OnDestroy puts the camera back if it is cut short. Bomb and Dynamite
 * combine these pieces with a sound.
 */
#include "board/BoardFx.h"

#include <cmath>
#include <limits>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "sound/SoundEffects.h"

namespace brisolia {

Ref<BoardFx> BoardFx::Singleton;

namespace {
constexpr int kFxOrder = 30;  // over gems and booster pieces
constexpr float kDegrees = 57.2957795f;
constexpr float kShakeHz = 26.f;
constexpr float kRippleStep = 0.05f;  // s from one diagonal of tiles to the next
constexpr float kRippleScale = 0.82f;
constexpr float kRippleTime = 0.18f;
}  // namespace

void BoardFx::Awake() { Singleton = this; }

void BoardFx::OnDestroy() {
  // Otherwise the camera would stay at whatever offset the last frame gave it.
  if (shaking_) engine().camera().position = shakeRest_;
}

GameObject& BoardFx::Pop(const std::string& sprite, Vec3 at, float fromSize, float toSize, float duration,
                         float delay) {
  // At the top of the scene, like the blast bursts: it stays put while the board slides.
  auto& o = engine().CreateObject("Fx", nullptr);
  o.SetLocalPosition({at.x, at.y, 1});
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = sprite;
  r.size = {1, 1};
  r.sortingOrder = kFxOrder;
  o.SetLocalScale(fromSize);
  Tween::Scale(o, toSize, duration).Delay(delay);
  Ref<SpriteRenderer> ref(r);
  // A delayed sprite is hidden at once, so it does not sit visible at fromSize while it waits; the
  // fade, running from 1 to 0, sets the alpha afterwards.
  if (delay > 0) r.color.a = 0;
  Tween::Float(
      Ref<Object>(r), [] { return 1.f; },
      [ref](float a) {
        if (auto* s = ref.get()) s->color.a = a;
      },
      0.f, duration)
      .Delay(delay)
      .OnComplete([ref] {
        if (auto* s = ref.get()) s->engine().Destroy(s->gameObject());
      });
  // The object is destroyed when the fade completes, so the reference should not be kept beyond
  // that.
  return o;
}

void BoardFx::Streak(Vec3 from, Vec3 to, float duration, float delay) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Too short to have a useful direction, so no object is made.
  if (length < 0.01f) return;
  auto& o = engine().CreateObject("Streak", nullptr);
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = "Sprites/Effects/streak";
  r.sortingOrder = kFxOrder;
  r.rotation = -std::atan2(dy, dx) * kDegrees;  // clockwise on screen, y up in the world
  r.color.a = 0;
  Ref<SpriteRenderer> ref(r);
  // t runs 0..1.4: the head travels to the gem, then the tail catches up and it fades.
  Tween::Float(
      Ref<Object>(r), [] { return 0.f; },
      [ref, from, dx, dy, length](float t) {
        auto* s = ref.get();
        if (!s) return;
        // At t = 0.5 the head is at 0.5 and the tail at 0.1, so the streak covers 0.4 of the way,
        // centred on 0.3. At t = 1.2 it spans 0.8 to 1 with alpha 0.5.
        const float head = std::min(t, 1.f), tail = std::max(0.f, t - 0.4f);
        const float mid = (head + tail) / 2;
        s->gameObject().SetLocalPosition({from.x + dx * mid, from.y + dy * mid, 1});
        s->size = {std::max(0.2f, length * (head - tail)), 0.5f};
        s->color.a = t < 1 ? 1.f : std::max(0.f, 1 - (t - 1) / 0.4f);
      },
      1.4f, duration * 1.4f)
      .Delay(delay)
      .OnComplete([ref] {
        if (auto* s = ref.get()) s->engine().Destroy(s->gameObject());
      });
}

void BoardFx::Shake(float amplitude, float duration) {
  auto& camera = engine().camera();
  // The rest position is taken only when no shake is running; taken during one, it would be a
  // displaced position and the camera would drift.
  if (!shaking_) shakeRest_ = camera.position;
  shaking_ = true;
  // Compares what is left of the old shake with the new one: 0.09 halfway through has faded to
  // 0.045, so a new 0.05 wins. This must come before the times are overwritten; the floor avoids
  // dividing by zero on the first shake.
  shakeAmplitude_ = std::max(shakeAmplitude_ * (shakeLeft_ / std::max(shakeTime_, 1e-3f)), amplitude);
  shakeLeft_ = shakeTime_ = duration;
}

// Only a shake moves anything per frame.
double BoardFx::QuietUntil(double now) const { return shaking_ ? now : std::numeric_limits<double>::infinity(); }

void BoardFx::Update(float dt) {
  if (!shaking_) return;
  auto& camera = engine().camera();
  shakeLeft_ -= dt;
  if (shakeLeft_ <= 0) {
    // Set back exactly, so no offset from the last frame remains.
    camera.position = shakeRest_;
    shaking_ = false;
    shakeAmplitude_ = 0;
    return;
  }
  // Fades in a straight line from the full amplitude to zero.
  const float k = shakeAmplitude_ * shakeLeft_ / shakeTime_;
  // The two axes swing at different rates, about 26 and 19 times a second, so the camera does not
  // trace one simple loop.
  const float t = static_cast<float>(engine().time()) * kShakeHz;
  camera.position = {shakeRest_.x + k * std::sin(t * 6.2832f), shakeRest_.y + k * 0.7f * std::cos(t * 4.7f),
                     shakeRest_.z};
}

void BoardFx::Ripple(GameObject& board, float cellSize) {
  for (auto& child : board.children()) {
    if (!child->exists() || child->name != "Cell" || cellSize <= 0) continue;
    const Vec3 p = child->localPosition();
    // Tiles on one diagonal start together: the one 2 cells right and 1 up waits 3 * 0.05 = 0.15
    // s. Positions are local to the board, with the first tile expected at its origin.
    const float delay = kRippleStep * (p.x + p.y) / cellSize;
    // The cell may be destroyed before it has shrunk, so growing back goes through a Ref.
    Ref<GameObject> cell(*child);
    Tween::Scale(*child, kRippleScale, kRippleTime).Delay(delay).OnComplete([cell] {
      if (auto* c = cell.get()) Tween::Scale(*c, 1.f, kRippleTime);
    });
  }
}

void BoardFx::Bomb(Vec3 at) {
  Pop("Sprites/Effects/flash", at, 2.0f, 5.0f, 0.3f);
  Pop("Sprites/Effects/flash", at, 1.0f, 2.6f, 0.2f);
  // The longest part of the blast, outlasting both flashes and the shake.
  Pop("Sprites/Effects/shockwave", at, 0.8f, 6.0f, 0.42f);
  Shake(0.09f, 0.32f);
  SoundEffects::Play(SoundEffects::Effect::Bomb);
}

void BoardFx::Dynamite(Vec3 at) {
  Pop("Sprites/Effects/spark", at, 0.5f, 2.0f, 0.22f);
  // Starts 0.05 s after the spark and ends at 0.25 s, just after it.
  Pop("Sprites/Effects/flash", at, 0.6f, 2.2f, 0.2f, 0.05f);
  Shake(0.05f, 0.2f);
  SoundEffects::Play(SoundEffects::Effect::Dynamite);
}

}  // namespace brisolia
