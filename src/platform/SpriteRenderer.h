#pragma once
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A picture in the world, centred on its object, `size` world units (times the object's scale).
class SpriteRenderer : public Component {
 public:
  std::string sprite;  ///< asset path
  Vec2 size{1, 1};
  Color color;
  int sortingOrder = 0;
  float rotation = 0;
  /// Hidden outside the enabled sprite mask.
  bool maskable = false;
};

/// A world rectangle that clips maskable sprites while it is enabled.
class SpriteMask : public Component {
 public:
  Vec2 offset;  ///< lower-left corner relative to the object's world position
  Vec2 size{1, 1};
};

/// A named animation: a duration and a function of normalised time 0..1.
struct AnimationClip {
  float duration = 0.25f;
  std::function<void(GameObject&, float)> apply;
};

}  // namespace brisolia
