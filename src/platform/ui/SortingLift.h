#pragma once
#include "platform/Component.h"

namespace brisolia {

/// While `lifted`, its object and everything under it draw with the canvases of `sortingOrder`
/// rather than with their own canvas: a part of one screen shown above a window's dimming.
/// Where it stands, and its object paths, do not change.
class SortingLift : public Component {
 public:
  int sortingOrder = 0;
  bool lifted = false;
};

}  // namespace brisolia
