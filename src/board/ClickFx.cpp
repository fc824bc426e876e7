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

void ClickFx::Show(Vec3 position, int gemValue, int groupSize) {
  if (!burstTemplate) return;
  // At the top of the scene, so the burst stays put while the board slides.
  auto& object = engine().Instantiate(burstTemplate, nullptr, {position.x, position.y - kBelowGem, 1});
  object.SetActive(true);
  auto* burst = object.GetComponent<ParticleSystem>();
  if (!burst) {
    Log::Error("click fx: the burst template has no particle system");
    engine().Destroy(object);
    return;
  }
  if (gemValue >= 0 && gemValue < static_cast<int>(sprites.size())) burst->sprite = sprites[gemValue];
  else Log::Error("click fx: no particle sprite for gem value ", gemValue);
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
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      auto* burst = list[i].get();
      if (burst && !burst->isStopped()) continue;
      // A burst gone with its scene is dropped as well, so every entry stays a live burst.
      if (burst) engine().Destroy(burst->gameObject());
      list.erase(list.begin() + i);
    }
  }
}

}  // namespace brisolia
