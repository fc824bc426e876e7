#pragma once
#include "platform/Component.h"

namespace brisolia {

/// The reset confirmation window: sends progress back to the first level.
class ResetLevels : public Component {
 public:
  void Reset();
};

}  // namespace brisolia
