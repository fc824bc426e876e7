#pragma once
#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// The root of a user interface, drawn over the world in reference units scaled to the window.
/// Canvases draw in order of `sortingOrder`, lowest first.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;

 protected:
  void Awake() override;  // the interface knows it from here on
};

}  // namespace brisolia
