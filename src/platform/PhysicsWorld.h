#pragma once
#include <cstddef>
#include <cstdint>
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
  size_t bodyCount() const { return links_.size() + boxes_.size(); }

 private:
  friend class Rigidbody;
  friend class GameObject;
  /// The object's place, parent or children changed since the sync last read it.
  void Touched(const GameObject& o);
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
  /// Pull for every spring; true when some spring's object has children.
  bool PullSprings(ParentFrame& frame);
  /// Push for every spring, in any order (no spring's object holds another's or has two bodies).
  void PushSprings();
  Rigidbody::Track TrackAt(uint32_t slot) const;
  void SetTrackAt(uint32_t slot, const Rigidbody::Track& track);
  void RemoveSlot(uint32_t slot);
  /// Every body, in the order they came (for the write-back that must keep it).
  const std::vector<Rigidbody*>& InOrder();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Rigidbody*> boxes_;    // the bodies Box2D solves
  std::vector<Rigidbody*> inOrder_;  // kept for its storage
  uint64_t made_ = 0;                // bodies added so far: each body's number in the order
  SpringSet springs_;                // the bodies without a collider
  /// A spring's object, by the spring's slot (moved as slots move): the passes over springs walk
  /// these in a row instead of visiting each body.
  struct Link {
    GameObject* object;
    Rigidbody* body;
  };
  std::vector<Link> links_;
  /// What the sync keeps of four springs (their Tracks), lane by lane as their slots, and what the
  /// first pass found of their parents for the second (scale, and whether there is a parent).
  struct SyncLanes {
    alignas(16) float lastX[4], lastY[4], lastZ[4], parentX[4], parentY[4], parentZ[4];
    alignas(16) float scaleX[4], scaleY[4], hasParent[4];
    // When the four share one parent: its frame as the first pass found it, (x, y, z, 0) and
    // (x, y, 1, 1), so that a later step can tell that nothing about them changed.
    alignas(16) float framePosition[4], frameScale[4];
    const GameObject* parent = nullptr;
    // The four had `parent` at the last full pass, and since then no object was touched, no lane
    // made or handed over and no write-back came out not a number: the next pass may pass them over.
    bool passable = false;
  };
  std::vector<SyncLanes> sync_;
  bool shared_ = false;  // some object has held two bodies: their objects are written in their order
  // The last step wrote the springs' objects back in any order, so what the sync keeps of each
  // group is what that step left: a group nobody touched since can be passed over.
  bool unordered_ = false;
  float invDt0_ = 0;  // Box2D's warm-start ratio: the first step of a world starts cold
};

}  // namespace brisolia
