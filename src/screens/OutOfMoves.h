#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

/// The extra-moves offer. For now it only records that it was asked to open.
class OutOfMoves : public Component {
 public:
  static Ref<OutOfMoves> Singleton;

  void Show();

  int showCalls = 0;

 protected:
  void Awake() override;
};

}  // namespace brisolia
