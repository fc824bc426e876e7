#include "scene/Backdrop.h"

#include <limits>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"

namespace brisolia {

Backdrop::Placement Backdrop::Place() const {
  const Camera& camera = engine().camera();
  // Cover the view with the picture's 9:16 shape, cropping the longer side.
  const float viewH = 2 * camera.orthographicSize, viewW = viewH * camera.aspect();
  const float pictureAspect = 9.f / 16.f;
  return {{camera.position.x, camera.position.y, 5},
          viewW / viewH > pictureAspect ? Vec2{viewW, viewW / pictureAspect} : Vec2{viewH * pictureAspect, viewH}};
}

void Backdrop::Update(float) {
  auto* sprite = gameObject().GetComponent<SpriteRenderer>();
  if (!sprite) return;
  const Placement p = Place();
  gameObject().SetPosition(p.position);
  sprite->size = p.size;
  applied_ = p;
  appliedLocal_ = gameObject().localPosition();
}

double Backdrop::QuietUntil(double now) const {
  auto* sprite = gameObject().GetComponent<SpriteRenderer>();
  if (!sprite) return std::numeric_limits<double>::infinity();
  const Placement p = Place();
  // Read back, a world position need not round to what was set: compare what was applied.
  const bool placed = p.position == applied_.position && p.size == applied_.size && sprite->size == p.size &&
                      gameObject().localPosition() == appliedLocal_;
  return placed ? std::numeric_limits<double>::infinity() : now;
}

}  // namespace brisolia
