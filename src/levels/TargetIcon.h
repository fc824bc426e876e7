#pragma once
#include <optional>
#include <string>
#include <vector>

#include "levels/Target.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;
class Image;
class Label;

/// One target in the header: the ringed gem picture and the count still to collect. A collected
/// gem flies here first; the count it shows catches up with the rules' count as each one lands.
class TargetIcon : public Component {
 public:
  static constexpr float kFlightTime = 0.4f;

  Ref<Image> image;
  Ref<Label> countText;
  Ref<GameObject> tick;             ///< shown once the target is done and nothing is still on its way
  Ref<GameObject> flightLayer;      ///< a UI object over the board that the flying gems move in
  std::vector<std::string> images;  ///< picture per gem value
  TargetRef target;

  /// A gem of this target, collected at window pixel `from`, sets off for the icon.
  void Fly(Vec2 from);
  /// What the icon shows: the rules' count plus the gems still in flight.
  int shownCount() const { return target ? target->count + inFlight_ : 0; }

 protected:
  void Start() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;

 private:
  void Land();
  void Show();
  int inFlight_ = 0;
  std::optional<int> shownAs_;  // the count the icon was last written with
};

}  // namespace brisolia
