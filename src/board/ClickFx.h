#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Template.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Vec.h"

namespace brisolia {

class ParticleSystem;

/// Particle bursts where gems are destroyed, cleaned up every half second.
class ClickFx : public Component {
 public:
  static Ref<ClickFx> Singleton;
  Template burstTemplate;            ///< an object with a ParticleSystem
  std::vector<std::string> sprites;  ///< particle sprite per gem value
  std::vector<Ref<ParticleSystem>> list;

  void Show(Vec3 position, int gemValue);

 protected:
  void Awake() override;

 private:
  Sequence RemoveTick();
};

}  // namespace brisolia
