#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisolia {

/// The bodies that touch nothing and only follow a target joint (gems), each solved with
/// Box2D's own arithmetic for one body and its joint. Kept field by field in slots so that one
/// pass steps four springs at a time; every lane does the scalar code's operations in its
/// order, so the floats are the same to the bit (tests/platform/SpringSetTest).
class SpringSet {
 public:
  /// The state Box2D keeps for a lone body and its target joint (fixed rotation, no gravity).
  struct Spring {
    float cx = 0, cy = 0, vx = 0, vy = 0, w = 0, a = 0;
    float mass = 1, invMass = 1, sleepTime = 0;
    bool awake = true, joint = false;
    float targetX = 0, targetY = 0, anchorX = 0, anchorY = 0, impulseX = 0, impulseY = 0;
    float stiffness = 0, damping = 0, maxForce = 0;
  };

  /// A new slot; `*slot` holds its number and is kept up to date when slots move.
  void Add(const Spring& s, uint32_t* slot);
  /// The last slot moves into the freed one.
  void Remove(uint32_t slot);
  Spring Get(uint32_t slot) const;
  void Put(uint32_t slot, const Spring& s);
  size_t size() const { return slotOf_.size(); }

  float x(uint32_t slot) const { return f_[kCx][slot]; }
  float y(uint32_t slot) const { return f_[kCy][slot]; }
  float vx(uint32_t slot) const { return f_[kVx][slot]; }
  float vy(uint32_t slot) const { return f_[kVy][slot]; }
  bool awake(uint32_t slot) const { return awake_[slot] != 0; }
  bool anyAwake() const;
  /// b2Body::SetTransform to (x, y) at angle 0: the centre moves, the velocity stays.
  void Teleport(uint32_t slot, float x, float y) {
    f_[kCx][slot] = x;
    f_[kCy][slot] = y;
    f_[kA][slot] = 0;
  }

  /// One b2Island::Solve for every awake spring.
  void Step(float h, float dtRatio);
  /// The same for one spring: the reference the four-lane pass follows.
  static void StepOne(Spring& s, float h, float dtRatio);
  /// How many spring steps went through the four-lane pass so far (the rest took StepOne).
  size_t laneSteps() const { return laneSteps_; }

 private:
  enum Field {
    kCx,
    kCy,
    kVx,
    kVy,
    kW,
    kA,
    kMass,
    kInvMass,
    kSleepTime,
    kTargetX,
    kTargetY,
    kAnchorX,
    kAnchorY,
    kImpulseX,
    kImpulseY,
    kStiffness,
    kDamping,
    kMaxForce,
    kFields
  };
  void StepLanes(float h, float dtRatio);
  void StepFallback(uint32_t slot, float h, float dtRatio);
  // Each array holds whole groups of four; the lanes past the last slot sleep.
  std::vector<float> f_[kFields];
  std::vector<uint32_t> awake_, joint_;  // all ones or zero, as lane masks
  std::vector<uint32_t*> slotOf_;
  size_t laneSteps_ = 0;
};

}  // namespace brisolia
