#pragma once
#include "platform/Component.h"

namespace brisolia {

/// The pause window: its menu button abandons the level.
class Pause : public Component {
 public:
  void OpenMenu();
};

}  // namespace brisolia
