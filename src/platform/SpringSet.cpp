#include "platform/SpringSet.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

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
    for (int f = 0; f < kAllFields; ++f) to[4 * f] = from[4 * f];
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
  [&]<size_t... I>(std::index_sequence<I...>) { ((s.*kFloatFields[I].member = l[4 * kFloatFields[I].field]), ...); }
  (std::make_index_sequence<kAwake>{});
  s.awake = Flag(kAwake, i);
  s.joint = Flag(kJoint, i);
  return s;
}

void SpringSet::Put(uint32_t i, const Spring& s) {
  float* l = Lane(i);
  [&]<size_t... I>(std::index_sequence<I...>) { ((l[4 * kFloatFields[I].field] = s.*kFloatFields[I].member), ...); }
  (std::make_index_sequence<kAwake>{});
  SetFlag(kAwake, i, s.awake);
  SetFlag(kJoint, i, s.joint);
  SetFlag(kKnown, i, false);
}

bool SpringSet::anyAwake() const {
  for (uint32_t i = 0; i < slotOf_.size(); ++i)
    if (Flag(kAwake, i)) return true;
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

void SpringSet::Step(float h, float dtRatio) {
#if defined(__SSE2__)
  if (std::isfinite(h)) {
    if (std::bit_cast<uint32_t>(h) != knownFor_) {
      for (uint32_t i = 0; i < slotOf_.size(); ++i) SetFlag(kKnown, i, false);
      knownFor_ = std::bit_cast<uint32_t>(h);
    }
    StepLanes(h, dtRatio);
    return;
  }
#endif
  for (uint32_t i = 0; i < slotOf_.size(); ++i)
    if (Flag(kAwake, i)) StepFallback(i, h, dtRatio);
}

#if defined(__SSE2__)
namespace {
using V = __m128;
inline V Plus(V a, V b) { return _mm_add_ps(a, b); }
inline V Minus(V a, V b) { return _mm_sub_ps(a, b); }
inline V Times(V a, V b) { return _mm_mul_ps(a, b); }
inline V Over(V a, V b) { return _mm_div_ps(a, b); }
inline V Neg(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }  // what unary minus does: the sign bit
inline V Select(V mask, V yes, V no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
inline V SameBits(V a, V b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))); }
inline V IsPlusZero(V a) { return SameBits(a, _mm_setzero_ps()); }
inline V IsZero(V a) { return _mm_cmpeq_ps(a, _mm_setzero_ps()); }                                  // +0 or -0
inline V IsFinite(V a) { return _mm_cmpeq_ps(_mm_mul_ps(a, _mm_setzero_ps()), _mm_setzero_ps()); }  // inf, NaN: NaN
inline V NotNegativeFinite(V a) {
  return _mm_and_ps(IsFinite(a), _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(a), _mm_set1_epi32(-1))));
}
inline int Lanes(V mask) { return _mm_movemask_ps(mask); }
}  // namespace

// StepOne on four springs at once, for the springs StepOne would take through its still
// branch (angle and spin +0, everything finite); each lane does StepOne's operations in its
// order, branches become masks. A lane past its bit-exact fixed point stays where it is, so the
// iterations run until every lane is there. Any other awake spring goes through StepOne.
void SpringSet::StepLanes(float h, float dtRatio) {
  const V zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), vh = _mm_set1_ps(h);
  const float invI = 0, gravityScale = 1, linearDamping = 0, angularDamping = 0, torque = 0;
  // The parts that are the same for every spring, worked out as StepOne works them out.
  const float wAdd = h * invI * torque;
  const float vScale = 1.0f / (1.0f + h * linearDamping), wScale = 1.0f / (1.0f + h * angularDamping);
  const float wDamp = b2Max(0.0f, 1.0f - 0.02f * (60.0f * h));
  const V linTolSqr = _mm_set1_ps(b2_linearSleepTolerance * b2_linearSleepTolerance);
  const size_t n = slotOf_.size();
  for (size_t i = 0; i < n; i += 4) {
    float* const group = lanes_.data() + i * kAllFields;
    auto load = [group](Field f) { return _mm_loadu_ps(group + 4 * f); };
    auto store = [group](Field f, V value) { _mm_storeu_ps(group + 4 * f, value); };
    const V awake = load(kAwake);
    if (!Lanes(awake)) continue;
    V cx = load(kCx), cy = load(kCy), vx = load(kVx), vy = load(kVy), w = load(kW);
    const V invMass = load(kInvMass);
    V sleepTime = load(kSleepTime);
    V still = _mm_and_ps(_mm_and_ps(awake, load(kJoint)), IsPlusZero(load(kA)));
    if ((Lanes(load(kKnown)) & Lanes(still)) != Lanes(still)) {
      // v += h * invMass * (gravityScale * mass * gravity + force): the pull
      const V hm = Times(vh, invMass);
      const V pull = Plus(Times(Times(_mm_set1_ps(gravityScale), load(kMass)), zero), zero);
      store(kPull, Times(hm, pull));
      // The joint: qB(+0) is (sin 0, cos 1).
      const V d = load(kDamping), k = load(kStiffness);
      V gamma = Times(vh, Plus(d, Times(vh, k)));
      gamma = Select(_mm_cmpneq_ps(gamma, zero), Over(one, gamma), gamma);
      store(kGamma, gamma);
      store(kBeta, Times(Times(vh, k), gamma));
      const V lx = Minus(load(kAnchorX), zero), ly = Minus(load(kAnchorY), zero);
      const V rx = Minus(Times(one, lx), Times(zero, ly)), ry = Plus(Times(zero, lx), Times(one, ly));
      store(kRx, rx);
      store(kRy, ry);
      const V vInvI = _mm_set1_ps(invI), vNegInvI = _mm_set1_ps(-invI);
      const V kxx = Plus(Plus(invMass, Times(Times(vInvI, ry), ry)), gamma);
      const V kxy = Times(Times(vNegInvI, rx), ry);
      const V kyx = kxy;
      const V kyy = Plus(Plus(invMass, Times(Times(vInvI, rx), rx)), gamma);
      V det = Minus(Times(kxx, kyy), Times(kyx, kxy));
      det = Select(_mm_cmpneq_ps(det, zero), Over(one, det), det);
      store(kMxx, Times(det, kyy));
      store(kMyx, Times(Neg(det), kyx));
      store(kMxy, Times(Neg(det), kxy));
      store(kMyy, Times(det, kxx));
      const V maxImpulse = Times(vh, load(kMaxForce));
      store(kMaxImpulse, maxImpulse);
      store(kMaxImpulseSq, Times(maxImpulse, maxImpulse));
      // b2Cross(w, rB) for a spin of +0, the only one the lanes take.
      const V spinX = Times(Neg(zero), ry);
      store(kSpinX, spinX);
      store(kSpinY, Times(zero, rx));
      store(kSteady, _mm_and_ps(IsFinite(rx), IsFinite(ry)));
      // A spring that goes straight up or down (nothing across: v.x, impulse.x and C.x zeros) keeps
      // v.x and impulse.x at +0 through the iterations, and the across terms add nothing to the
      // rest: the x lane's step comes out as -0 plus a zero, the y lane's as -0 plus M.ey.y times
      // its own. So only the y lane is worked. Why each condition: tx stays -0 (zeros in, gamma
      // finite), sx stays a zero (M.ex.x finite, M.ey.x a zero), the clamp and v's update keep +0
      // (max impulse not negative, 1/m finite), M.ex.y * -0 is -0 (M.ex.y not negative).
      const V mxx = load(kMxx), myx = load(kMyx), mxy = load(kMxy);
      store(kUpright, _mm_and_ps(_mm_and_ps(IsZero(spinX), _mm_and_ps(IsFinite(gamma), IsFinite(mxx))),
                                 _mm_and_ps(_mm_and_ps(IsZero(myx), NotNegativeFinite(maxImpulse)),
                                            _mm_and_ps(IsFinite(invMass), NotNegativeFinite(mxy)))));
      store(kKnown, _mm_castsi128_ps(_mm_set1_epi32(-1)));
    }
    const V rx = load(kRx), ry = load(kRy), gamma = load(kGamma), beta = load(kBeta);
    vx = Plus(vx, load(kPull));
    vy = Plus(vy, load(kPull));
    w = Plus(w, _mm_set1_ps(wAdd));
    vx = Times(vx, _mm_set1_ps(vScale));
    vy = Times(vy, _mm_set1_ps(vScale));
    w = Times(w, _mm_set1_ps(wScale));
    const V bx = Times(Minus(Plus(cx, rx), load(kTargetX)), beta);
    const V by = Times(Minus(Plus(cy, ry), load(kTargetY)), beta);
    w = Times(w, _mm_set1_ps(wDamp));
    const V ratio = _mm_set1_ps(dtRatio);
    V ix = Times(load(kImpulseX), ratio), iy = Times(load(kImpulseY), ratio);
    vx = Plus(vx, Times(invMass, ix));
    vy = Plus(vy, Times(invMass, iy));
    w = Plus(w, Times(_mm_set1_ps(invI), Minus(Times(rx, iy), Times(ry, ix))));
    still = _mm_and_ps(still, _mm_and_ps(IsPlusZero(w), load(kSteady)));
    const int stillLanes = Lanes(still);
    if (stillLanes) {
      const V spinX = load(kSpinX), spinY = load(kSpinY), mxx = load(kMxx), myx = load(kMyx), mxy = load(kMxy),
              myy = load(kMyy), maxImpulse = load(kMaxImpulse), maxImpulseSq = load(kMaxImpulseSq);
      // Upright now: nothing across in v, the warm-started impulse or C.
      const V upright = _mm_and_ps(load(kUpright), _mm_and_ps(_mm_and_ps(IsPlusZero(vx), IsPlusZero(ix)), IsZero(bx)));
      if ((Lanes(upright) & stillLanes) == stillLanes) {
        for (int it = 0; it < 8; ++it) {
          const V vy0 = vy, iy0 = iy;
          const V ty = Neg(Plus(Plus(Plus(vy, spinY), by), Times(gamma, iy)));
          iy = Plus(iy, Times(myy, ty));
          const V lengthSq = Times(iy, iy);
          const V clamp = _mm_cmpgt_ps(lengthSq, maxImpulseSq);
          if (Lanes(clamp) & stillLanes) iy = Select(clamp, Times(iy, Over(maxImpulse, _mm_sqrt_ps(lengthSq))), iy);
          vy = Plus(vy, Times(invMass, Minus(iy, iy0)));
          if ((Lanes(_mm_and_ps(SameBits(vy, vy0), SameBits(iy, iy0))) & stillLanes) == stillLanes) break;
        }
      } else {
        for (int it = 0; it < 8; ++it) {
          const V vx0 = vx, vy0 = vy, ix0 = ix, iy0 = iy;
          const V tx = Neg(Plus(Plus(Plus(vx, spinX), bx), Times(gamma, ix)));
          const V ty = Neg(Plus(Plus(Plus(vy, spinY), by), Times(gamma, iy)));
          V sx = Plus(Times(mxx, tx), Times(myx, ty)), sy = Plus(Times(mxy, tx), Times(myy, ty));
          ix = Plus(ix, sx);
          iy = Plus(iy, sy);
          const V lengthSq = Plus(Times(ix, ix), Times(iy, iy));
          const V clamp = _mm_cmpgt_ps(lengthSq, maxImpulseSq);
          if (Lanes(clamp) & stillLanes) {
            const V scale = Over(maxImpulse, _mm_sqrt_ps(lengthSq));
            ix = Select(clamp, Times(ix, scale), ix);
            iy = Select(clamp, Times(iy, scale), iy);
          }
          sx = Minus(ix, ix0);
          sy = Minus(iy, iy0);
          vx = Plus(vx, Times(invMass, sx));
          vy = Plus(vy, Times(invMass, sy));
          const V fixed = _mm_and_ps(_mm_and_ps(SameBits(vx, vx0), SameBits(vy, vy0)),
                                     _mm_and_ps(SameBits(ix, ix0), SameBits(iy, iy0)));
          if ((Lanes(fixed) & stillLanes) == stillLanes) break;
        }
      }
      still =
          _mm_and_ps(still, _mm_and_ps(_mm_and_ps(IsFinite(vx), IsFinite(vy)), _mm_and_ps(IsFinite(ix), IsFinite(iy))));
    }
    const int lanes = Lanes(still);
    if (lanes) {
      constexpr int kCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
      laneSteps_ += static_cast<size_t>(kCount[lanes]);
      // The translation limit; the rotation one never applies to a spin of +0.
      const V tx = Times(vh, vx), ty = Times(vh, vy);
      const V travelSq = Plus(Times(tx, tx), Times(ty, ty));
      const V far = _mm_cmpgt_ps(travelSq, _mm_set1_ps(b2_maxTranslationSquared));
      if (Lanes(far) & lanes) {
        const V scale = Over(_mm_set1_ps(b2_maxTranslation), _mm_sqrt_ps(travelSq));
        vx = Select(far, Times(vx, scale), vx);
        vy = Select(far, Times(vy, scale), vy);
      }
      cx = Plus(cx, Times(vh, vx));
      cy = Plus(cy, Times(vh, vy));
      // The angle stays +0 (+0 plus h times a spin of +0), and w * w is never above the
      // angular tolerance.
      const V moving = _mm_cmpgt_ps(Plus(Times(vx, vx), Times(vy, vy)), linTolSqr);
      sleepTime = Select(moving, zero, Plus(sleepTime, vh));
      const V sleep = _mm_andnot_ps(moving, _mm_cmpge_ps(sleepTime, _mm_set1_ps(b2_timeToSleep)));
      sleepTime = Select(sleep, zero, sleepTime);
      vx = Select(sleep, zero, vx);
      vy = Select(sleep, zero, vy);
      w = Select(sleep, zero, w);
      const V stillAwake = _mm_andnot_ps(sleep, awake);
      const bool whole = lanes == 0xF;
      auto keep = [&](Field f, V value) { store(f, whole ? value : Select(still, value, load(f))); };
      keep(kCx, cx);
      keep(kCy, cy);
      keep(kVx, vx);
      keep(kVy, vy);
      keep(kW, w);
      keep(kImpulseX, ix);
      keep(kImpulseY, iy);
      keep(kSleepTime, sleepTime);
      store(kAwake, Select(still, stillAwake, awake));
    }
    for (int rest = Lanes(awake) & ~lanes, lane = 0; rest; rest >>= 1, ++lane)
      if (rest & 1) StepFallback(static_cast<uint32_t>(i + lane), h, dtRatio);
  }
}
#endif

}  // namespace brisolia
