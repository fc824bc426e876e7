#pragma once
#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// Keeps a world sprite exactly over the camera's view, whatever the window's shape and zoom.
/// Exactly the view, not more: a picture drawn at its own size is copied without scaling.
class Backdrop : public Component {
 protected:
  void Update(float) override;
  void Start() override { Update(0); }
  double QuietUntil(double now) const override;

 private:
  struct Placement {
    Vec3 position;
    Vec2 size;
  };
  Placement Place() const;
  Placement applied_{};
  Vec3 appliedLocal_{};  // the local position that placement left
};

}  // namespace brisolia
