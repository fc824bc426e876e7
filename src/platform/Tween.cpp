#include "platform/Tween.h"

#include <limits>
#include <utility>

#include <algorithm>
#include <cmath>
#include <cstdint>
// tweeny needs the fixed-width integer types before it.
#include <tweeny/easing.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/RectTransform.h"

namespace brisolia {

Tween& Tween::Delay(float seconds) {
  if (!state_->begun) state_->start += seconds;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  state_->onComplete = std::move(fn);
  return *this;
}

namespace {
Tween Make(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  auto& engine = Engine::Current();
  TweenState s;
  s.hasTarget = !target.Is(nullptr);
  s.target = target;
  s.get = std::move(get);
  s.set = std::move(set);
  s.to = to;
  s.start = engine.time();
  s.duration = duration;
  return Tween(engine.tweens().Add(std::move(s)));
}
}  // namespace

Tween Tween::MoveX(GameObject& o, float to, float d) {
  GameObject* p = &o;
  return Make(
      Ref<Object>(p), [p] { return p->position().x; },
      [p](float v) {
        auto w = p->position();
        w.x = v;
        p->SetPosition(w);
      },
      to, d);
}
Tween Tween::MoveY(GameObject& o, float to, float d) {
  GameObject* p = &o;
  return Make(
      Ref<Object>(p), [p] { return p->position().y; },
      [p](float v) {
        auto w = p->position();
        w.y = v;
        p->SetPosition(w);
      },
      to, d);
}
Tween Tween::LocalMoveX(GameObject& o, float to, float d) {
  GameObject* p = &o;
  return Make(
      Ref<Object>(p), [p] { return p->localPosition().x; },
      [p](float v) {
        Vec3 l = p->localPosition();
        l.x = v;
        p->SetLocalPosition(l);
      },
      to, d);
}
Tween Tween::LocalMoveY(GameObject& o, float to, float d) {
  GameObject* p = &o;
  return Make(
      Ref<Object>(p), [p] { return p->localPosition().y; },
      [p](float v) {
        Vec3 l = p->localPosition();
        l.y = v;
        p->SetLocalPosition(l);
      },
      to, d);
}
Tween Tween::Scale(GameObject& o, float to, float d) {
  GameObject* p = &o;
  return Make(
      Ref<Object>(p), [p] { return p->localScale.x; },
      [p](float v) {
        p->localScale.x = v;
        p->localScale.y = v;
      },
      to, d);
}
Tween Tween::Scale(GameObject& o, Vec3 to, float d) {
  // One driver from 0 to 1 interpolating all three axes from their start values.
  GameObject* p = &o;
  auto from = std::make_shared<Vec3>();
  auto t = Make(
      Ref<Object>(p),
      [p, from] {
        *from = p->localScale;
        return 0.f;
      },
      [p, from, to](float k) { p->localScale = *from + (to - *from) * k; }, 1.f, d);
  return t;
}
Tween Tween::AnchorX(RectTransform& r, float to, float d) {
  RectTransform* p = &r;
  return Make(
      Ref<Object>(p), [p] { return p->anchoredPosition.x; }, [p](float v) { p->anchoredPosition.x = v; }, to, d);
}
Tween Tween::AnchorY(RectTransform& r, float to, float d) {
  RectTransform* p = &r;
  return Make(
      Ref<Object>(p), [p] { return p->anchoredPosition.y; }, [p](float v) { p->anchoredPosition.y = v; }, to, d);
}
void Tween::Pulse(GameObject& o, float scale, float up, float down) {
  Ref<GameObject> ref(o);
  Scale(o, scale, up).OnComplete([ref, down] {
    if (auto* g = ref.get()) Scale(*g, 1.f, down);
  });
}

Tween Tween::Shake(GameObject& o, float amplitude, float d) {
  GameObject* p = &o;
  // Moves by the change of its own offset only, so a slide or a second shake running at the same
  // time adds up with it and the object rests where it would have without the shake.
  auto last = std::make_shared<float>(0.f);
  auto moveX = [p](float by) {
    if (auto* r = p->GetComponent<RectTransform>()) {
      r->anchoredPosition.x += by;
      return;
    }
    Vec3 l = p->localPosition();
    l.x += by;
    p->SetLocalPosition(l);
  };
  return Make(
      Ref<Object>(p), [] { return 0.f; },
      [moveX, last, amplitude](float k) {
        constexpr float kSwings = 3;
        const float offset = amplitude * std::sin(k * kSwings * 2 * 3.14159265f) * (1 - k);
        moveX(offset - *last);
        *last = offset;
      },
      1.f, d);
}
Tween Tween::Fade(FadeGroup& g, float to, float d) {
  FadeGroup* p = &g;
  return Make(
      Ref<Object>(p), [p] { return p->alpha; }, [p](float v) { p->alpha = v; }, to, d);
}
Tween Tween::Float(Ref<Object> owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return Make(owner, std::move(get), std::move(set), to, d);
}

void Tween::Stop(const Object& target) { Engine::Current().tweens().Stop(target); }

void TweenManager::Stop(const Object& target) {
  for (auto& s : tweens_)
    if (s->hasTarget && s->target.Is(&target)) s->finished = sweep_ = true;
}

std::shared_ptr<TweenState> TweenManager::Add(TweenState state) {
  auto s = std::make_shared<TweenState>(std::move(state));
  tweens_.push_back(s);
  return s;
}

float TweenManager::Ease(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return tweeny::easing::quadraticOut.run(t, 0.f, 1.f);
}

double TweenManager::QuietUntil(double now) const {
  double until = std::numeric_limits<double>::infinity();
  for (const auto& s : tweens_) {
    if (s->finished) continue;
    if (!s->target.get() || s->begun || now + 1e-9 >= s->start) return now;
    until = std::min(until, s->start - 1e-9);  // Advance begins it once now + 1e-9 reaches its start
  }
  return until;
}

void TweenManager::Advance(double now) {
  // Tweens made by completions start on the next pass.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    // Only the pass's end lets tweens go (a completion's new ones may move the list, not free them).
    TweenState* s = tweens_[i].get();
    if (s->finished) continue;
    if (s->hasTarget && !s->target.get()) {
      s->finished = sweep_ = true;  // the target is gone: stop quietly, no completion
      continue;
    }
    if (now + 1e-9 < s->start) continue;
    if (!s->begun) {
      s->begun = true;
      s->from = s->get();
    }
    double t = s->duration <= 0 ? 1.0 : (now - s->start) / s->duration;
    // Durations arrive as floats: allow their rounding so a 0.3 s tween ends on the 0.3 s frame.
    if (t >= 1.0 - 1e-5) {
      s->set(s->to);
      s->finished = sweep_ = true;
      if (s->onComplete) s->onComplete();
    } else {
      s->set(s->from + (s->to - s->from) * Ease(static_cast<float>(t)));
    }
  }
  if (!std::exchange(sweep_, false)) return;
  std::erase_if(tweens_, [](const auto& s) { return s->finished; });
}

}  // namespace brisolia
