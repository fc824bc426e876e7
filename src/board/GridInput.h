#pragma once
#include "board/BoardLayout.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TouchInput.h"
#include "platform/Vec.h"

namespace brisolia {

class Grid;

/// Turns a tap on the screen into the gem of a board cell.
class GridInput : public Component {
 public:
  Ref<Grid> grid;
  float cellSize = layout::kCellSize;
  CellPos gridSize;

  void HandleFingerTap(const Tap& tap);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int subscription_ = 0;
};

}  // namespace brisolia
