#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisolia {

/// The bodies that touch nothing and only follow a target joint (gems), each solved with
/// Box2D's own arithmetic for one body and its joint. Kept field by field in slots so that one
/// pass steps four or eight springs at a time; every lane does the scalar code's operations in
/// its order, so the floats are the same to the bit (tests/platform/SpringSetTest).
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

  float x(uint32_t slot) const { return At(kCx, slot); }
  float y(uint32_t slot) const { return At(kCy, slot); }
  /// The x of the four springs from `first` (a multiple of 4) on, in a row; their y kWidth later.
  const float* centres(uint32_t first) const {
    static_assert(kCy == kCx + 1);
    return Lane(first) + kWidth * kCx;
  }
  float vx(uint32_t slot) const { return At(kVx, slot); }
  float vy(uint32_t slot) const { return At(kVy, slot); }
  bool awake(uint32_t slot) const { return Flag(kAwake, slot); }
  bool anyAwake() const;
  /// b2MouseJoint::SetTarget on a spring that has its joint, and b2Body::SetAwake(true).
  void Retarget(uint32_t slot, float x, float y) { Four(Lane(slot)).Retarget(0, x, y); }
  bool hasJoint(uint32_t slot) const { return Flag(kJoint, slot); }
  float angle(uint32_t slot) const { return At(kA, slot); }
  float mass(uint32_t slot) const { return At(kMass, slot); }
  /// What b2MouseJoint's constructor and b2Body::SetAwake(true) leave: the joint on, no impulse yet.
  struct Joint {
    float targetX, targetY, anchorX, anchorY, maxForce, stiffness, damping;
  };
  void Join(uint32_t slot, const Joint& j) {
    float* l = Lane(slot);
    l[kWidth * kTargetX] = j.targetX;
    l[kWidth * kTargetY] = j.targetY;
    l[kWidth * kAnchorX] = j.anchorX;
    l[kWidth * kAnchorY] = j.anchorY;
    l[kWidth * kImpulseX] = 0;
    l[kWidth * kImpulseY] = 0;
    l[kWidth * kMaxForce] = j.maxForce;
    l[kWidth * kStiffness] = j.stiffness;
    l[kWidth * kDamping] = j.damping;
    l[kWidth * kSleepTime] = 0;
    SetFlag(kAwake, slot, true);
    SetFlag(kJoint, slot, true);
    SetFlag(kKnown, slot, false);
  }
  /// b2Body::SetTransform to (x, y) at angle 0: the centre moves, the velocity stays.
  void Teleport(uint32_t slot, float x, float y) { Four(Lane(slot)).Teleport(0, x, y); }

  /// Four slots from `first` (a multiple of 4) found once, for a pass over them: lane i is slot
  /// first + i, with the slot's Retarget, Teleport and hasJoint.
  class Four {
   public:
    bool hasJoint(uint32_t i) const { return std::bit_cast<uint32_t>(l_[i + kWidth * kJoint]) != 0; }
    void Retarget(uint32_t i, float x, float y) {
      l_[i + kWidth * kTargetX] = x;
      l_[i + kWidth * kTargetY] = y;
      l_[i + kWidth * kAwake] = std::bit_cast<float>(~0u);
      l_[i + kWidth * kSleepTime] = 0;
    }
    void Teleport(uint32_t i, float x, float y) {
      l_[i + kWidth * kCx] = x;
      l_[i + kWidth * kCy] = y;
      l_[i + kWidth * kA] = 0;
    }

   private:
    friend class SpringSet;
    explicit Four(float* l) : l_(l) {}
    float* l_;
  };
  Four four(uint32_t first) { return Four(Lane(first)); }

  /// One b2Island::Solve for every awake spring.
  void Step(float h, float dtRatio);
  /// The same for one spring: the reference the lane passes follow.
  static void StepOne(Spring& s, float h, float dtRatio);
  /// How many spring steps went through a lane pass so far (the rest took StepOne).
  size_t laneSteps() const { return laneSteps_; }
  /// Eight lanes at a time where the processor has AVX2 (the default there), else four.
  static bool wideAvailable();
  void UseWide(bool on) { wide_ = on && wideAvailable(); }
  bool wide() const { return wide_; }

  /// Lanes in a group: every field of eight springs lies in a row of eight floats.
  static constexpr uint32_t kWidth = 8;
  /// The rows of a group, in this order (the lane passes read them by number).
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
    kAwake,  // lane masks: all ones or zero
    kJoint,
    kFields,
    // What a step works out from the fields above and the step's length alone, kept while
    // neither changes: only for springs at angle +0, the ones the four-lane pass takes.
    kPull = kFields,
    kGamma,
    kBeta,
    kRx,
    kRy,
    kMxx,
    kMyx,
    kMxy,
    kMyy,
    kMaxImpulse,
    kMaxImpulseSq,
    kSpinX,
    kSpinY,
    kSteady,   // mask: rB finite
    kUpright,  // mask: the constants let an upright spring be worked in its y lane alone
    kKnown,    // mask: all of the above hold for the spring as it is
    kAllFields
  };

 private:
  /// Where each float of a spring lies in a lane: Get and Put walk the same table.
  struct FloatField {
    Field field;
    float Spring::*member;
  };
  static constexpr FloatField kFloatFields[kAwake] = {
      // every field before the masks
      {kCx, &Spring::cx},
      {kCy, &Spring::cy},
      {kVx, &Spring::vx},
      {kVy, &Spring::vy},
      {kW, &Spring::w},
      {kA, &Spring::a},
      {kMass, &Spring::mass},
      {kInvMass, &Spring::invMass},
      {kSleepTime, &Spring::sleepTime},
      {kTargetX, &Spring::targetX},
      {kTargetY, &Spring::targetY},
      {kAnchorX, &Spring::anchorX},
      {kAnchorY, &Spring::anchorY},
      {kImpulseX, &Spring::impulseX},
      {kImpulseY, &Spring::impulseY},
      {kStiffness, &Spring::stiffness},
      {kDamping, &Spring::damping},
      {kMaxForce, &Spring::maxForce},
  };
  void StepFallback(uint32_t slot, float h, float dtRatio);
  // Groups of kWidth lanes, each group with every field of its springs in a row (field f of slot s
  // at lanes_[(s / kWidth * kAllFields + f) * kWidth + s % kWidth]), so a pass finds a group in one
  // place. Grown seldom, never shrunk; the lanes past the last slot sleep.
  std::vector<float> lanes_;
  /// The slot's lane: field f at [kWidth * f].
  float* Lane(uint32_t slot) { return lanes_.data() + slot / kWidth * kAllFields * kWidth + slot % kWidth; }
  const float* Lane(uint32_t slot) const { return lanes_.data() + slot / kWidth * kAllFields * kWidth + slot % kWidth; }
  float& At(Field f, uint32_t slot) { return Lane(slot)[kWidth * f]; }
  float At(Field f, uint32_t slot) const { return Lane(slot)[kWidth * f]; }
  bool Flag(Field f, uint32_t slot) const { return std::bit_cast<uint32_t>(At(f, slot)) != 0; }
  void SetFlag(Field f, uint32_t slot, bool on) { At(f, slot) = std::bit_cast<float>(on ? ~0u : 0u); }
  uint32_t knownFor_ = 0;  // the bits of the step length they hold for
  std::vector<uint32_t*> slotOf_;
  std::vector<uint32_t> handOver_;  // the slots a lane pass left to StepOne
  size_t laneSteps_ = 0;
  bool wide_ = wideAvailable();
};

}  // namespace brisolia
