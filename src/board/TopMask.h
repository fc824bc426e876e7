#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;
class SpriteMask;

/// Keeps gems from drawing over the header: its mask's top edge follows the header's bottom edge,
/// wherever the header sits on this window.
class TopMask : public Component {
 public:
  Ref<GameObject> header;  ///< a UI object
  Ref<SpriteMask> mask;

  /// Quiet while the mask already sits where the header puts it.
  double QuietUntil(double now) const override;

 protected:
  void Update(float) override;
  void BeforeDraw() override;

 private:
  void Follow();
  bool waitsForPicture_ = false;  // headless: followed at the next picture, if one ever comes
  /// Where the mask's offset and size belong now; false without a mask or header.
  bool Wanted(Vec2& offset, Vec2& size) const;
};

}  // namespace brisolia
