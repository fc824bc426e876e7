#pragma once
#include "platform/Component.h"

namespace brisolia {

/// Alpha over a whole subtree. While it is invisible (alpha 0) the subtree takes no taps.
class FadeGroup : public Component {
 public:
  float alpha = 1;
  bool blocksRaycasts = true;
};

}  // namespace brisolia
