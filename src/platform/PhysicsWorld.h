#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Vec.h"

namespace brisolia {

class Rigidbody;

/// The Box2D world: zero gravity, stepped after the fixed updates.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Step(float dt);
  size_t bodyCount() const { return bodies_.size(); }

 private:
  friend class Rigidbody;
  void CreateBody(Rigidbody& body);
  /// The spring that pulls `body` toward `target` (a b2MouseJoint), anchored on the ground body.
  void* CreateTargetJoint(Rigidbody& body, Vec2 target);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody*> bodies_;
};

}  // namespace brisolia
