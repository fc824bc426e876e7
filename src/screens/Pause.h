#pragma once
#include "platform/Component.h"

namespace brisolia {

/// The pause window ("Pause" would clash with the sequences' pause): its menu button abandons the level.
class PauseWindow : public Component {
 public:
  void OpenMenu();
};

}  // namespace brisolia
