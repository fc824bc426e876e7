#pragma once
#include "platform/Vec.h"

namespace brisolia {

/// The main orthographic camera. Screen points are window pixels, origin top-left, y down.
class Camera {
 public:
  Vec3 position{0, 0, -10};
  float orthographicSize = 5;  ///< half the view height in world units
  Vec2 screen{540, 960};       ///< set by the engine from the window

  float aspect() const { return screen.y > 0 ? screen.x / screen.y : 1; }
  Vec3 ScreenToWorld(Vec3 screenPoint) const;
  Vec2 WorldToScreen(Vec3 world) const;
  /// 0 at the left and bottom edges of the view, 1 at the right and top.
  Vec3 WorldToViewport(Vec3 world) const;
  /// Pixels per world unit.
  float PixelsPerUnit() const { return screen.y / (2 * orthographicSize); }
};

}  // namespace brisolia
