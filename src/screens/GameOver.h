#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

/// The level end. For now it only reports the outcome; the window comes with the game flow.
class GameOver : public Component {
 public:
  static Ref<GameOver> Singleton;

  void Win();
  void Fail();

  int winCalls = 0;   ///< how often Win was reported
  int failCalls = 0;  ///< how often Fail was reported

 protected:
  void Awake() override;
};

}  // namespace brisolia
