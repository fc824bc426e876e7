#include "board/ClickFx.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"

namespace brisolia {

Ref<ClickFx> ClickFx::Singleton;

namespace {
constexpr float kBelowGem = 0.4f;
constexpr double kCleanUpPeriod = 0.5;
}  // namespace

void ClickFx::Awake() {
  Singleton = this;
  RemoveTick();
}

ParticleSystem* ClickFx::TakeSpare(Vec3 at) {
  while (!spare_.empty()) {
    auto* burst = spare_.back().get();
    spare_.pop_back();
    if (!burst || !fresh_) continue;  // gone with its scene
    auto& object = burst->gameObject();
    // Back at the scene's top, last (drawn above the older ones), and in the frame loops after
    // everything made before: where a new one would be.
    object.SetParent(nullptr, false);
    object.SetLocalPosition(at);
    object.SetActive(true);
    burst->Renew();
    burst->count = fresh_->count;  // its sprite is the blast's, set next
    burst->maxSpeed = fresh_->maxSpeed;
    return burst;
  }
  return nullptr;
}

void ClickFx::Show(Vec3 position, int gemValue, int groupSize) {
  if (!burstTemplate) return;
  // At the top of the scene, so the burst stays put while the board slides.
  const Vec3 at{position.x, position.y - kBelowGem, 1};
  ParticleSystem* burst = TakeSpare(at);
  if (!burst) {
    auto& object = engine().Instantiate(burstTemplate, nullptr, at);
    object.SetActive(true);
    burst = object.GetComponent<ParticleSystem>();
    if (!burst) {
      Log::Error("click fx: the burst template has no particle system");
      engine().Destroy(object);
      return;
    }
    if (!fresh_) fresh_ = Fresh{burst->sprite, burst->count, burst->maxSpeed};
  }
  if (gemValue >= 0 && gemValue < static_cast<int>(sprites.size())) {
    burst->sprite = sprites[gemValue];
  } else {
    Log::Error("click fx: no particle sprite for gem value ", gemValue);
    burst->sprite = fresh_->sprite;  // the template's
  }
  // 10 shards a gem for a pair, up to 18 for a blast of 20 or more; each a little faster.
  const int extra = std::clamp(groupSize - 2, 0, 18);
  burst->count = 10 + extra * 8 / 18;
  burst->maxSpeed *= 1 + 0.35f * static_cast<float>(extra) / 18;
  burst->Play();
  list.emplace_back(burst);
  shown_.Complete(true);
}

void ClickFx::OnDestroy() { shown_.Complete(false); }

Sequence ClickFx::RemoveTick() {
  for (;;) {
    // With nothing to clean up the tick sleeps until a burst comes: a game left in the menu (or
    // a bot's virtual clock) is not woken twice a second for nothing.
    if (list.empty()) {
      shown_ = {};
      co_await Pending<bool>(shown_);
      if (!exists()) co_return;
    }
    co_await Wait(kCleanUpPeriod);
    if (!exists()) co_return;
    // One pass: the bursts still in flight move up, in their order.
    size_t kept = 0;
    for (auto& ref : list) {
      auto* burst = ref.get();
      if (burst && !burst->isStopped()) {
        if (&list[kept] != &ref) list[kept] = std::move(ref);
        ++kept;
        continue;
      }
      // A burst gone with its scene is dropped as well, so every entry stays a live burst.
      if (!burst) continue;
      // Put away hidden under this object: the scene's top holds only bursts in flight.
      burst->gameObject().SetActive(false);
      leaving_.push_back(&burst->gameObject());
      spare_.push_back(std::move(ref));
    }
    list.resize(kept);
    GameObject::SetParentOfAll(leaving_, &gameObject());
    leaving_.clear();
  }
}

}  // namespace brisolia
