#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Rigidbody.h"
#include "platform/SpringSet.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;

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
  struct ParentFrame;
  /// Brings a body in line with what the game did to its object since the last step.
  void Pull(Rigidbody& r, const GameObject& o, Rigidbody::Track& track, const ParentFrame& frame);
  /// Leaves the body's position on its object.
  static void Push(GameObject& o, Rigidbody::Track& track, float x, float y, const ParentFrame& frame);
  Rigidbody::Track& TrackOf(Rigidbody& r) { return r.springed_ ? links_[r.slot_].track : r.track_; }
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody*> bodies_;  // in the order they came
  SpringSet springs_;               // the bodies without a collider
  /// A spring's object and what the sync keeps of it, by the spring's slot (moved as slots move):
  /// the passes over springs walk this in a row instead of visiting each body.
  struct Link {
    GameObject* object;
    Rigidbody* body;
    Rigidbody::Track track;
  };
  std::vector<Link> links_;
  size_t boxed_ = 0;     // bodies Box2D solves
  bool shared_ = false;  // some object has held two bodies: their objects are written in their order
  float invDt0_ = 0;     // Box2D's warm-start ratio: the first step of a world starts cold
};

}  // namespace brisolia
