#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class ParticleSystem;

/// Particle bursts where gems are destroyed, cleaned up every half second while there are any.
class ClickFx : public Component {
 public:
  static Ref<ClickFx> Singleton;
  Template burstTemplate;            ///< an object with a ParticleSystem
  std::vector<std::string> sprites;  ///< particle sprite per gem value
  std::vector<Ref<ParticleSystem>> list;

  /// A burst for one gem of a blast of `groupSize` gems: bigger blasts throw more, farther.
  void Show(Vec3 position, int gemValue, int groupSize = 2);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Sequence RemoveTick();
  Pending<bool> shown_;  ///< completed by the next burst (or the end), which wakes RemoveTick
};

}  // namespace brisolia
