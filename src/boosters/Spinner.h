#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class Gem;

/// A booster piece: fires at its first update after creation, then removes itself.
class Spinner : public Component {
 public:
  CellPos cell;

 protected:
  void Start() override;
};

}  // namespace brisolia
