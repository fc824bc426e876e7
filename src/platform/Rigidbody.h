#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

class PhysicsWorld;
class SpringSet;

/// A 2D physics body on its object, with a box collider that can be switched off and a
/// target joint (a spring) that pulls it toward a world point. The body follows its parent
/// when the parent moves, target included.
///
/// A body that wakes without a collider (a gem) touches nothing, so Box2D would solve it as an
/// island of its own, at the price of an island per body. Such a body is solved here with
/// Box2D's own arithmetic for one body and its target joint, step for step the same numbers
/// (tests/platform/RigidbodyTest compares the two); it moves into Box2D if its collider comes on.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;
  Vec2 boxSize{1, 1};
  float mass = 1;
  float jointFrequency = 4.5f;  ///< Hz
  float jointDamping = 0.72f;   ///< ratio; below 1 the body reaches its target
  float jointMaxForce = 4000;

  void SetColliderEnabled(bool on);
  bool colliderEnabled() const { return colliderOn_; }
  void SetTarget(Vec2 worldPoint);
  Vec2 target() const { return target_; }
  bool hasTarget() const { return hasTarget_; }
  Vec2 velocity() const;

 protected:
  void Awake() override;
  void OnDestroy() override;
  bool ResetForReuse() override;

 private:
  friend class PhysicsWorld;
  /// The first target of a spring: its joint comes on (kept out of SetTarget's way for the others).
  [[gnu::noinline]] void JoinSpring(SpringSet& set, Vec2 p);
  void* body_ = nullptr;   // b2Body
  void* joint_ = nullptr;  // b2MouseJoint
  uint32_t slot_ = 0;      // in the world's SpringSet while springed_
  uint64_t order_ = 0;     // when it came into the world (while registered_)
  bool springed_ = false;  // solved as a spring of the world's SpringSet, not by Box2D
  Vec2 target_;
  bool hasTarget_ = false;
  bool colliderOn_ = true;
  /// Where the last step left the object (world) and its parent: a move since is the game's.
  /// Each is x, y, z and a 0, in a row for one SSE load.
  struct Track {
    alignas(16) float lastPosition[4] = {};
    alignas(16) float lastParentPosition[4] = {};
  };
  Track track_;  // while Box2D solves it (a spring's is the world's)
  bool registered_ = false;
};

}  // namespace brisolia
