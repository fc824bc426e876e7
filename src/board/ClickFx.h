#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class ParticleSystem;

/// Particle bursts where gems are destroyed, put away every half second while there are any,
/// once over; the next blasts take the put-away ones up again, as a fresh one from the template
/// would be.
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
  ParticleSystem* TakeSpare(Vec3 at);
  std::vector<Ref<ParticleSystem>> spare_;  // over, hidden under this object
  std::vector<GameObject*> leaving_;        // put away in this clean-up
  // What Show changes, as the template makes it: a burst taken up again starts from here.
  struct Fresh {
    std::string sprite;
    int count = 0;
    float maxSpeed = 0;
  };
  std::optional<Fresh> fresh_;
};

}  // namespace brisolia
