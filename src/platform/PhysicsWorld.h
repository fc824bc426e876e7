#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Rigidbody.h"
#include "platform/SpringSet.h"
#include "platform/Vec.h"

namespace brisolia {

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
  /// A step while every body sleeps: only what a step changes then (the warm-start ratio).
  void SkipStep(float dt);
  /// Some body moves, or may: Box2D bodies are taken as moving while any is awake.
  bool anyAwake() const;
  size_t bodyCount() const { return bodies_.size(); }

 private:
  friend class Rigidbody;
  void CreateBody(Rigidbody& body);
  void MoveIntoBox2D(Rigidbody& body);
  /// The spring that pulls `body` toward `target` (a b2MouseJoint), anchored on the ground body.
  void* CreateTargetJoint(Rigidbody& body, Vec2 target);
  void StepBox2D(float dt);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody*> bodies_;
  SpringSet springs_;  // the bodies without a collider
  float invDt0_ = 0;   // Box2D's warm-start ratio: the first step of a world starts cold
};

}  // namespace brisolia
