#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;

/// Short effects on the board that carry a booster's impact: flashes, a shockwave, sparks,
/// streaks, and a few pixels of screen shake. Each lives well under half a second.
class BoardFx : public Component {
 public:
  static Ref<BoardFx> Singleton;

  /// A picture that swells from `fromSize` to `toSize` world units while it fades out.
  GameObject& Pop(const std::string& sprite, Vec3 at, float fromSize, float toSize, float duration, float delay = 0);
  /// A streak from `from` to `to`, its head arriving at `to` after `duration`.
  void Streak(Vec3 from, Vec3 to, float duration, float delay = 0);
  /// Shakes the camera by up to `amplitude` world units, easing off over `duration`.
  void Shake(float amplitude, float duration);

  /// A wave across the tiles of `board` (its children named "Cell"), from the bottom left corner:
  /// the board is alive while a restart waits for the new gems.
  void Ripple(GameObject& board, float cellSize);
  void Bomb(Vec3 at);
  void Dynamite(Vec3 at);

 protected:
  void Awake() override;
  void Update(float dt) override;
  double QuietUntil(double now) const override;
  void OnDestroy() override;

 private:
  float shakeLeft_ = 0, shakeTime_ = 0, shakeAmplitude_ = 0;
  Vec3 shakeRest_;
  bool shaking_ = false;
};

}  // namespace brisolia
