#pragma once
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class FadeGroup;
class Label;

/// The floating heart offer of the menu: while it is up, a tap gives 2 health once.
///
/// What first puts it up: health at 0 while the offer is down and it has not yet been put up
/// on this local calendar day (device clock); the day is kept in "float72Day". Checked on
/// every fixed update, so health spent in a level brings it up for the return to the menu.
class Float72 : public Component {
 public:
  static Ref<Float72> Singleton;
  static constexpr const char* kKey = "showFloat72";
  static constexpr const char* kDayKey = "float72Day";
  static constexpr int kHealth = 2;
  /// Canvas units per world unit (1920 units over the camera's 19.2): the heart's rise is in world units.
  static constexpr float kUnitsPerWorld = 100;

  Ref<FadeGroup> heart;
  Ref<Label> text;
  bool visible = false;

  /// Renews an offer stored as up.
  void Check();
  void Show();
  void HandleClick();
  /// The local calendar day of a device time, as yyyymmdd.
  static int LocalDay(long long epochSeconds);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;
};

}  // namespace brisolia
