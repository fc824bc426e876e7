#pragma once
#include <vector>

#include "levels/Target.h"
#include "platform/Component.h"
#include "platform/Template.h"
#include "platform/Ref.h"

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

  void Init(const std::vector<TargetRef>& targets);
  void Refresh();

 protected:
  void Awake() override;

 private:
  void AddTarget(const TargetRef& target);
};

}  // namespace brisolia
