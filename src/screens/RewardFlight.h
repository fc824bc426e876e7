#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class AudioSource;
class GameObject;
class SortingLift;

/// A gain made visible: coins or hearts fly from where they were won into their counter, over
/// any window, and the counter is drawn above the window's dimming while they land.
class RewardFlight : public Component {
 public:
  static Ref<RewardFlight> Singleton;
  static constexpr int kMostIcons = 8;
  static constexpr float kFlightTime = 0.55f;
  static constexpr float kStagger = 0.07f;
  static constexpr float kIconSize = 120;  ///< canvas units

  Ref<GameObject> layer;         ///< a full-screen rectangle on a canvas above the windows
  Ref<SortingLift> counterLift;  ///< lifts the menu header while icons fly
  std::shared_ptr<AudioClip> landSound;
  /// True while something covers the screen (a full-screen ad): flights wait until it is gone.
  std::function<bool()> covered;

  /// Sends (once nothing covers the screen) one icon per unit of `amount` (at most kMostIcons) from a window pixel to
  /// `target`; each landing bumps `bump` (the counter's number plate) and chimes.
  void Fly(const std::string& sprite, Vec2 fromPixel, GameObject& target, GameObject& bump, int amount);
  /// The middle of the window, where windows and ads stand.
  Vec2 ScreenCentre() const;
  int flying() const { return flying_; }
  /// Quiet while no flight waits to leave (the flying icons are tweens).
  double QuietUntil(double now) const override;

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  struct Pending {
    std::string sprite;
    Vec2 from;
    Ref<GameObject> target, bump;
    int amount;
  };
  void Launch(const Pending& flight);
  void Land(GameObject& bump);
  std::vector<Pending> waiting_;
  Ref<AudioSource> source_;
  int flying_ = 0;
};

}  // namespace brisolia
