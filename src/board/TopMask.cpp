#include "board/TopMask.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteMask.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {
constexpr float kWide = 60.f;  // world units: wider and deeper than any board position
}

void TopMask::Update(float) {
  auto* m = mask.get();
  auto* h = header.get();
  if (!m || !h) return;
  const RectF px = engine().ui().PixelRect(*h);
  const float top = engine().camera().ScreenToWorld({0, px.y + px.h, 0}).y;
  const Vec3 at = m->gameObject().position();
  m->offset = {-kWide / 2 - at.x, top - kWide - at.y};
  m->size = {kWide, kWide};
}

}  // namespace brisolia
