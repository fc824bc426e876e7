#pragma once
#include "platform/Component.h"

namespace brisolia {

/// Until the main menu exists, the main scene starts the current level by itself.
class LevelStarter : public Component {
 protected:
  void Start() override;
};

}  // namespace brisolia
