#include "platform/SpringSet.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/SpringLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brisolia {

void SpringSet::Add(const Spring& s, uint32_t* slot) {
  const auto n = static_cast<uint32_t>(slotOf_.size());
  if (n * kAllFields == lanes_.size()) lanes_.resize(std::max<size_t>(16, 2 * n) * kAllFields, 0.0f);
  slotOf_.push_back(slot);
  *slot = n;
  Put(n, s);
}

void SpringSet::Remove(uint32_t slot) {
  const auto last = static_cast<uint32_t>(slotOf_.size() - 1);
  if (slot != last) {
    float* to = Lane(slot);
    const float* from = Lane(last);
    // The state alone, unrolled (a gem blasted is a spring removed): what a step works out from it
    // is worked out again at the next step.
    [&]<size_t... F>(std::index_sequence<F...>) { ((to[kWidth * F] = from[kWidth * F]), ...); }
    (std::make_index_sequence<kFields>{});
    SetFlag(kKnown, slot, false);
    slotOf_[slot] = slotOf_[last];
    *slotOf_[slot] = slot;
  }
  slotOf_.pop_back();
  SetFlag(kAwake, last, false);  // a spare lane sleeps
  SetFlag(kKnown, last, false);
}

SpringSet::Spring SpringSet::Get(uint32_t i) const {
  const float* l = Lane(i);
  Spring s;
  static_assert(sizeof(Spring) == sizeof(float) * kAwake + 4, "a field of Spring missing from the table");
  // Unrolled at compile time: a spring comes and goes with every gem.
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((s.*kFloatFields[I].member = l[kWidth * kFloatFields[I].field]), ...);
  }
  (std::make_index_sequence<kAwake>{});
  s.awake = Flag(kAwake, i);
  s.joint = Flag(kJoint, i);
  return s;
}

void SpringSet::Put(uint32_t i, const Spring& s) {
  float* l = Lane(i);
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((l[kWidth * kFloatFields[I].field] = s.*kFloatFields[I].member), ...);
  }
  (std::make_index_sequence<kAwake>{});
  SetFlag(kAwake, i, s.awake);
  SetFlag(kJoint, i, s.joint);
  SetFlag(kKnown, i, false);
}

bool SpringSet::anyAwake() const {
  // A group's masks in a row, the spare lanes past the last slot asleep: a group at a time.
  const size_t groups = (slotOf_.size() + kWidth - 1) / kWidth;
  for (size_t g = 0; g < groups; ++g) {
    const float* row = lanes_.data() + (g * kAllFields + kAwake) * kWidth;
    uint32_t any = 0;
    for (uint32_t i = 0; i < kWidth; ++i) any |= std::bit_cast<uint32_t>(row[i]);
    if (any) return true;
  }
  return false;
}

namespace {
bool SameBits(b2Vec2 a, b2Vec2 b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}
}  // namespace

// b2Island::Solve and b2MouseJoint for one dynamic body, fixed rotation, no gravity, no damping,
// no contacts, 8 velocity and 3 position iterations: the same operations in the same order, so
// the same floats. Angular terms stay in because Box2D computes them too (they are zeros).
void SpringSet::StepOne(Spring& s, float h, float dtRatio) {
  if (!s.awake) return;
  b2Vec2 c(s.cx, s.cy), v(s.vx, s.vy);
  float a = s.a, w = s.w;
  const b2Vec2 gravity(0, 0), force(0, 0);
  const float invI = 0, gravityScale = 1, linearDamping = 0, angularDamping = 0, torque = 0;
  v += h * s.invMass * (gravityScale * s.mass * gravity + force);
  w += h * invI * torque;
  v *= 1.0f / (1.0f + h * linearDamping);
  w *= 1.0f / (1.0f + h * angularDamping);

  b2Vec2 impulse(s.impulseX, s.impulseY), rB, C;
  b2Mat22 massMatrix;
  float gamma = 0;
  if (s.joint) {
    const b2Vec2 target(s.targetX, s.targetY), localAnchor(s.anchorX, s.anchorY), localCenter(0, 0);
    b2Rot qB(a);
    const float d = s.damping, k = s.stiffness;
    gamma = h * (d + h * k);
    if (gamma != 0.0f) gamma = 1.0f / gamma;
    const float beta = h * k * gamma;
    rB = b2Mul(qB, localAnchor - localCenter);
    b2Mat22 K;
    K.ex.x = s.invMass + invI * rB.y * rB.y + gamma;
    K.ex.y = -invI * rB.x * rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = s.invMass + invI * rB.x * rB.x + gamma;
    massMatrix = K.GetInverse();
    C = c + rB - target;
    C *= beta;
    w *= b2Max(0.0f, 1.0f - 0.02f * (60.0f * h));
    impulse *= dtRatio;  // warm start
    v += s.invMass * impulse;
    w += invI * b2Cross(rB, impulse);
    const float maxImpulse = h * s.maxForce;
    auto iterate = [&](auto still) {
      // Without rotation (w is +0, every value finite) w stays +0 through the iterations: the
      // term it adds to Cdot is the same each time, and its own update adds a zero to +0.
      constexpr bool kStill = decltype(still)::value;
      const b2Vec2 spin = b2Cross(w, rB);
      for (int i = 0; i < 8; ++i) {
        const b2Vec2 v0 = v, impulse0 = impulse;
        const float w0 = w;
        b2Vec2 Cdot = kStill ? v + spin : v + b2Cross(w, rB);
        b2Vec2 step = b2Mul(massMatrix, -(Cdot + C + gamma * impulse));
        b2Vec2 old = impulse;
        impulse += step;
        if (impulse.LengthSquared() > maxImpulse * maxImpulse) impulse *= maxImpulse / impulse.Length();
        step = impulse - old;
        v += s.invMass * step;
        if constexpr (!kStill) w += invI * b2Cross(rB, step);
        // An iteration that changed no bit leads to the same state in every one after it.
        if (SameBits(v, v0) && SameBits(impulse, impulse0) &&
            (kStill || std::bit_cast<uint32_t>(w) == std::bit_cast<uint32_t>(w0)))
          break;
      }
    };
    const b2Vec2 v1 = v, impulse1 = impulse;
    bool done = false;
    if (std::bit_cast<uint32_t>(w) == 0u && rB.IsValid()) {
      iterate(std::true_type{});
      done = v.IsValid() && impulse.IsValid();
      if (!done) v = v1, impulse = impulse1;  // something ran off to infinity: Box2D's own way
    }
    if (!done) iterate(std::false_type{});
  }
  b2Vec2 translation = h * v;
  if (b2Dot(translation, translation) > b2_maxTranslationSquared) {
    float ratio = b2_maxTranslation / translation.Length();
    v *= ratio;
  }
  float rotation = h * w;
  if (rotation * rotation > b2_maxRotationSquared) {
    float ratio = b2_maxRotation / b2Abs(rotation);
    w *= ratio;
  }
  c += h * v;
  a += h * w;
  s.cx = c.x;
  s.cy = c.y;
  s.a = a;
  s.vx = v.x;
  s.vy = v.y;
  s.w = w;
  s.impulseX = impulse.x;
  s.impulseY = impulse.y;
  // Sleep: the position constraints are solved at once (no contacts, the target joint has none).
  const float linTolSqr = b2_linearSleepTolerance * b2_linearSleepTolerance;
  const float angTolSqr = b2_angularSleepTolerance * b2_angularSleepTolerance;
  float minSleepTime = b2_maxFloat;
  if (w * w > angTolSqr || b2Dot(v, v) > linTolSqr) {
    s.sleepTime = 0.0f;
    minSleepTime = 0.0f;
  } else {
    s.sleepTime += h;
    minSleepTime = b2Min(minSleepTime, s.sleepTime);
  }
  if (minSleepTime >= b2_timeToSleep) {
    s.awake = false;
    s.sleepTime = 0;
    s.vx = s.vy = 0;
    s.w = 0;
  }
}

void SpringSet::StepFallback(uint32_t slot, float h, float dtRatio) {
  Spring s = Get(slot);
  StepOne(s, h, dtRatio);
  Put(slot, s);
}

#if defined(__SSE2__)
namespace {
// The four-lane pack: SSE2, the x86-64 baseline.
struct Pack4 {
  using V = __m128;
  static constexpr int kLanes = 4;
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
  static V Set1(float f) { return _mm_set1_ps(f); }
  static V Zero() { return _mm_setzero_ps(); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Div(V a, V b) { return _mm_div_ps(a, b); }
  static V Sqrt(V a) { return _mm_sqrt_ps(a); }
  static V And(V a, V b) { return _mm_and_ps(a, b); }
  static V Or(V a, V b) { return _mm_or_ps(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_ps(a, b); }  // b without a
  static V Xor(V a, V b) { return _mm_xor_ps(a, b); }
  static V Select(V mask, V yes, V no) { return Or(And(mask, yes), AndNot(mask, no)); }
  static V CmpNeq(V a, V b) { return _mm_cmpneq_ps(a, b); }  // true for NaN, as != is
  static V CmpEq(V a, V b) { return _mm_cmpeq_ps(a, b); }
  static V CmpGt(V a, V b) { return _mm_cmpgt_ps(a, b); }
  static V CmpGe(V a, V b) { return _mm_cmpge_ps(a, b); }
  static V SameBits(V a, V b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))); }
  static V NotNegativeBits(V a) {  // the sign bit clear
    return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(a), _mm_set1_epi32(-1)));
  }
  static int Mask(V a) { return _mm_movemask_ps(a); }
  static bool All(V a, V, int lanes) { return (Mask(a) & lanes) == lanes; }
  static bool Any(V a, V, int lanes) { return (Mask(a) & lanes) != 0; }
  static int Count(int mask) {  // lanes in a mask
    constexpr int kCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return kCount[mask];
  }
};
}  // namespace
#endif

bool SpringSet::wideAvailable() {
  static const bool run = SpringLanesWideRun();
  return run;
}

void SpringSet::Step(float h, float dtRatio) {
#if defined(__SSE2__)
  if (std::isfinite(h)) {
    if (std::bit_cast<uint32_t>(h) != knownFor_) {
      for (uint32_t i = 0; i < slotOf_.size(); ++i) SetFlag(kKnown, i, false);
      knownFor_ = std::bit_cast<uint32_t>(h);
    }
    // The parts that are the same for every spring, worked out as StepOne works them out.
    const float invI = 0, linearDamping = 0, angularDamping = 0, torque = 0;
    const SpringLaneStep k{h,
                           dtRatio,
                           h * invI * torque,
                           1.0f / (1.0f + h * linearDamping),
                           1.0f / (1.0f + h * angularDamping),
                           b2Max(0.0f, 1.0f - 0.02f * (60.0f * h)),
                           b2_linearSleepTolerance * b2_linearSleepTolerance,
                           b2_maxTranslation,
                           b2_maxTranslationSquared,
                           b2_timeToSleep};
    const size_t n = slotOf_.size();
    if (handOver_.size() < n) handOver_.resize(std::max<size_t>(n, 2 * handOver_.size()));
    size_t handed = 0;
    laneSteps_ += wide_ ? StepSpringLanesWide(lanes_.data(), n, k, handOver_.data(), &handed)
                        : StepSpringLanes<Pack4>(lanes_.data(), n, k, handOver_.data(), &handed);
    for (size_t i = 0; i < handed; ++i) StepFallback(handOver_[i], h, dtRatio);
    return;
  }
#endif
  for (uint32_t i = 0; i < slotOf_.size(); ++i)
    if (Flag(kAwake, i)) StepFallback(i, h, dtRatio);
}

}  // namespace brisolia
