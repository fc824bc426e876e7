/*
 * Chains two scale tweens, the second started when the first completes; the Ref skips it if the
 * icon is gone by then.
 */
#include "screens/IconPulse.h"

#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Tween.h"

namespace brisolia {

namespace {
constexpr float kPulseScale = 1.34f;
constexpr float kPulseUp = 0.09f;
constexpr float kPulseDown = 0.28f;
}  // namespace

void PulseIcon(GameObject& icon) {
  Ref<GameObject> ref(icon);
  Tween::Scale(icon, kPulseScale, kPulseUp).OnComplete([ref] {
    if (auto* o = ref.get()) Tween::Scale(*o, 1.f, kPulseDown);
  });
}

}  // namespace brisolia
