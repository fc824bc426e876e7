#include "scene/Backdrop.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"

namespace brisolia {

void Backdrop::Update(float) {
  auto* sprite = gameObject().GetComponent<SpriteRenderer>();
  if (!sprite) return;
  const Camera& camera = engine().camera();
  gameObject().SetPosition({camera.position.x, camera.position.y, 5});
  // Cover the view with the picture's 9:16 shape, cropping the longer side.
  const float viewH = 2 * camera.orthographicSize, viewW = viewH * camera.aspect();
  const float pictureAspect = 9.f / 16.f;
  sprite->size = viewW / viewH > pictureAspect ? Vec2{viewW, viewW / pictureAspect} : Vec2{viewH * pictureAspect, viewH};
}

}  // namespace brisolia
