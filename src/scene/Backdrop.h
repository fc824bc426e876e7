#pragma once
#include "platform/Component.h"

namespace brisolia {

/// Keeps a world sprite exactly over the camera's view, whatever the window's shape and zoom.
/// Exactly the view, not more: a picture drawn at its own size is copied without scaling.
class Backdrop : public Component {
 protected:
  void Update(float) override;
  void Start() override { Update(0); }
};

}  // namespace brisolia
