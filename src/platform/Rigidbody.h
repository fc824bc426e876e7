#pragma once
#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

class PhysicsWorld;

/// A 2D physics body on its object, with a box collider that can be switched off and a
/// target joint (a spring) that pulls it toward a world point. The body follows its parent
/// when the parent moves, target included.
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

 private:
  friend class PhysicsWorld;
  void* body_ = nullptr;   // b2Body
  void* joint_ = nullptr;  // b2MouseJoint
  Vec2 target_;
  bool hasTarget_ = false;
  bool colliderOn_ = true;
  Vec3 lastPosition_;
  Vec3 lastParentPosition_;
  bool registered_ = false;
};

}  // namespace brisolia
