#pragma once
#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A world rectangle that clips maskable sprites while it is enabled.
class SpriteMask : public Component {
 public:
  Vec2 offset;  ///< lower-left corner relative to the object's world position
  Vec2 size{1, 1};
};

}  // namespace brisolia
