#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A picture filling its screen rectangle.
class Image : public Component {
 public:
  std::string sprite;  ///< asset path; empty draws a plain coloured rectangle
  Color color;
  bool raycastTarget = true;  ///< takes taps (a button needs one)
  /// A tap on it counts as over the interface for the world. The dimming layer behind a lifted
  /// booster says false: it swallows taps for the interface below it, but lets them reach the board.
  bool countsAsInterface = true;
  bool preserveAspect = false;
  float aspect = 1;  ///< the picture's width over height, kept when preserveAspect or cover is set
  /// Fills the whole rectangle keeping the picture's shape; what sticks out is cut off by the window.
  bool cover = false;
  Vec2 coverAnchor{0.5f, 0};  ///< the point of picture and rectangle that meet (0, 0 bottom left)
  float rotation = 0;         ///< degrees, clockwise, around the centre
  float sliceFraction = 0;    ///< 9-slice corners as a fraction of the picture
  float sliceUnits = 0;       ///< 9-slice corners in canvas units

 protected:
  bool ResetForReuse() override {
    sprite.clear();
    color = Color{};
    raycastTarget = true;
    countsAsInterface = true;
    preserveAspect = false;
    aspect = 1;
    cover = false;
    coverAnchor = {0.5f, 0};
    rotation = 0;
    sliceFraction = 0;
    sliceUnits = 0;
    return true;
  }
};

}  // namespace brisolia
