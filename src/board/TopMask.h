#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class GameObject;
class SpriteMask;

/// Keeps gems from drawing over the header: its mask's top edge follows the header's bottom edge,
/// wherever the header sits on this window.
class TopMask : public Component {
 public:
  Ref<GameObject> header;  ///< a UI object
  Ref<SpriteMask> mask;

 protected:
  void Update(float) override;
};

}  // namespace brisolia
