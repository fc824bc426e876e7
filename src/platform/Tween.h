#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;
class FadeGroup;
class RectTransform;

/// One running tween. Created through the Tween helpers, advanced by the TweenManager.
struct TweenState {
  Ref<Object> target;      // the tween dies quietly with it
  bool hasTarget = false;  // without one there is nothing to outlive: it runs to its end
  std::function<float()> get;
  std::function<void(float)> set;
  float from = 0, to = 0;
  double start = 0, duration = 0;  // game-clock seconds
  bool begun = false, finished = false;
  std::function<void()> onComplete;
};

/// A handle to configure a tween right after creating it: delay and completion.
class Tween {
 public:
  explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}
  /// Starts the tween `seconds` later; its start value is read when it begins.
  Tween& Delay(float seconds);
  Tween& OnComplete(std::function<void()> fn);

  // Position, world and local, per axis.
  static Tween MoveX(GameObject& o, float to, float duration);
  static Tween MoveY(GameObject& o, float to, float duration);
  static Tween LocalMoveX(GameObject& o, float to, float duration);
  static Tween LocalMoveY(GameObject& o, float to, float duration);
  /// Uniform local scale (x and y; z stays).
  static Tween Scale(GameObject& o, float to, float duration);
  /// Local scale to (x, y, z).
  static Tween Scale(GameObject& o, Vec3 to, float duration);
  static Tween AnchorX(RectTransform& r, float to, float duration);
  static Tween AnchorY(RectTransform& r, float to, float duration);
  static Tween Fade(FadeGroup& g, float to, float duration);
  /// Grows to `scale` in `up` seconds and back to 1 in `down`: "look here".
  static void Pulse(GameObject& o, float scale, float up, float down);
  /// A side-to-side shake that dies out: "no". Screen objects shake their anchored x.
  static Tween Shake(GameObject& o, float amplitude, float duration);
  /// A plain float through a getter and a setter; it stops when `owner` is gone.
  static Tween Float(Ref<Object> owner, std::function<float()> get, std::function<void(float)> set, float to,
                     float duration);
  /// Stops every tween of `target` where it stands, without their completions.
  static void Stop(const Object& target);

 private:
  std::shared_ptr<TweenState> state_;
};

/// Advances tweens on the game clock; the default ease is out-quad.
class TweenManager {
 public:
  std::shared_ptr<TweenState> Add(TweenState state);
  void Advance(double now);
  void Stop(const Object& target);
  size_t activeCount() const { return tweens_.size(); }
  /// Game time until which Advance would change nothing: the start of the first delayed tween,
  /// `now` while one runs (or has lost its target), infinity when there are none.
  double QuietUntil(double now) const;
  static float Ease(float t);

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
  bool sweep_ = false;  // some tween finished since the last pass let them go
};

}  // namespace brisolia
