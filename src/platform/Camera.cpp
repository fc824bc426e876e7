/*
 * Maps points between window pixels, world units and view fractions, using the camera's position,
 * half height and aspect as they stand at each call.
 */
#include "platform/Camera.h"

namespace brisolia {

Vec3 Camera::ScreenToWorld(Vec3 s) const {
  float halfH = orthographicSize, halfW = orthographicSize * aspect();
  float wx = position.x + (s.x / screen.x * 2 - 1) * halfW;
  // Pixel y grows downwards, world y upwards: with the defaults, s.y = 0 gives position.y + 5.
  float wy = position.y + (1 - s.y / screen.y * 2) * halfH;
  return {wx, wy, s.z};
}

Vec2 Camera::WorldToScreen(Vec3 w) const {
  float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {((w.x - position.x) / halfW + 1) * 0.5f * screen.x, (1 - (w.y - position.y) / halfH) * 0.5f * screen.y};
}

Vec3 Camera::WorldToViewport(Vec3 w) const {
  float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {(w.x - position.x) / (2 * halfW) + 0.5f, (w.y - position.y) / (2 * halfH) + 0.5f, w.z - position.z};
}

}  // namespace brisolia
