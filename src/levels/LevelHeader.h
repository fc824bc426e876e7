#pragma once
#include <vector>

#include "levels/Target.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class Label;

/// The strip above the board: level number, moves, revenue and one icon per target.
class LevelHeader : public Component {
 public:
  static Ref<LevelHeader> Singleton;
  Ref<GameObject> targetContainer;
  Template targetTemplate;
  Ref<Label> revenueText;
  Ref<Label> levelText;
  Ref<Label> movesText;
  Ref<GameObject> flightLayer;  ///< where collected target gems fly to their icons
  Ref<GameObject> firstHint;    ///< "collect these" on the first level, until a target gem lands

  void Init(const std::vector<TargetRef>& targets);
  void Refresh();
  /// A target gem of `value` was collected at `world`: it flies to its icon.
  void CollectTarget(int value, Vec3 world);
  /// A flying target gem reached its icon.
  void TargetLanded();

 protected:
  void Awake() override;

 private:
  void AddTarget(const TargetRef& target);
};

}  // namespace brisolia
