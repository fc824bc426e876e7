#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A picture filling its screen rectangle.
class Image : public Component {
 public:
  std::string sprite;          ///< asset path; empty draws a plain coloured rectangle
  Color color;
  bool raycastTarget = true;   ///< takes taps (a button needs one)
  /// A tap on it counts as over the interface for the world. The dimming layer behind a lifted
  /// booster says false: it swallows taps for the interface below it, but lets them reach the board.
  bool countsAsInterface = true;
  bool preserveAspect = false;
  float aspect = 1;            ///< the picture's width over height, kept when preserveAspect is set
  float sliceFraction = 0;     ///< 9-slice corners as a fraction of the picture
  float sliceUnits = 0;        ///< 9-slice corners in canvas units
};

}  // namespace brisolia
