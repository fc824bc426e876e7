#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class Gem;

/// A booster piece: fires at its first update after creation, then removes itself.
class Bomb : public Component {
 public:
  CellPos cell;

 protected:
  void Start() override;

 private:
  std::vector<Ref<Gem>> GetGemsInRadius(int radius) const;
  void GetGemAndAdd(CellPos cell, std::vector<Ref<Gem>>& list) const;
  void DestroyGemsInRadius();
};

}  // namespace brisolia
