#pragma once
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

 protected:
  bool ResetForReuse() override {
    sprite.clear();  // keeps its storage: the next name is as long
    size = {1, 1};
    color = Color{};
    sortingOrder = 0;
    rotation = 0;
    maskable = false;
    return true;
  }
};

}  // namespace brisolia
