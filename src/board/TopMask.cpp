#include "board/TopMask.h"

#include <limits>
#include <utility>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteMask.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {
constexpr float kWide = 60.f;  // world units: wider and deeper than any board position
}

bool TopMask::Wanted(Vec2& offset, Vec2& size) const {
  auto* m = mask.get();
  auto* h = header.get();
  if (!m || !h) return false;
  const RectF px = engine().ui().PixelRect(*h);
  const float top = engine().camera().ScreenToWorld({0, px.y + px.h, 0}).y;
  const Vec3 at = m->gameObject().position();
  offset = {-kWide / 2 - at.x, top - kWide - at.y};
  size = {kWide, kWide};
  return true;
}

double TopMask::QuietUntil(double now) const {
  // A picture to come follows the header anyway: a frame's Update would change nothing.
  if (waitsForPicture_) return std::numeric_limits<double>::infinity();
  Vec2 offset, size;
  if (!Wanted(offset, size)) return std::numeric_limits<double>::infinity();
  const SpriteMask* m = mask.get();
  return offset.x == m->offset.x && offset.y == m->offset.y && size.x == m->size.x && size.y == m->size.y
             ? std::numeric_limits<double>::infinity()
             : now;
}

void TopMask::Update(float) {
  // Only a picture reads the mask. In a window every frame is drawn, so it follows the header as
  // it stands at this point of the frame; headless a picture may never come, and one that does
  // takes the header where it stands then.
  if (engine().headless()) {
    waitsForPicture_ = true;
    DrawSoon();
    return;
  }
  Follow();
}

void TopMask::BeforeDraw() {
  if (!std::exchange(waitsForPicture_, false)) return;
  Follow();
}

void TopMask::Follow() {
  Vec2 offset, size;
  if (!Wanted(offset, size)) return;
  SpriteMask* m = mask.get();
  m->offset = offset;
  m->size = size;
}

}  // namespace brisolia
