#pragma once
// The lane pass of SpringSet, written once for a pack of any width: four lanes of SSE2
// (SpringSet.cpp) or eight of AVX2 (SpringSetWide.cpp). Only those two files include it, and what
// it defines is their own (an unnamed namespace), so code built for AVX2 is never what a
// processor without it runs. Nothing here may call an inline function defined elsewhere.
#include <cstddef>
#include <cstdint>

#include "platform/SpringSet.h"

namespace brisolia {

/// What a lane pass takes from its caller: the step, and the parts StepOne works out the same for
/// every spring (worked out by the caller as StepOne works them out), Box2D's settings among them.
struct SpringLaneStep {
  float h, dtRatio;
  float wAdd, vScale, wScale, wDamp;
  float linTolSqr, maxTranslation, maxTranslationSq, timeToSleep;
};

/// The pass eight springs at a time; the slots it leaves to StepOne go to `handOver` (room for
/// every slot), their count to `handed`. Returns the spring steps it took.
size_t StepSpringLanesWide(float* lanes, size_t slots, const SpringLaneStep& k, uint32_t* handOver, size_t* handed);
/// The processor runs the eight-lane pass (AVX2), and this build has it.
bool SpringLanesWideRun();

namespace {

// StepOne on a pack of springs at once, for the springs StepOne would take through its still
// branch (angle and spin +0, everything finite); each lane does StepOne's operations in its
// order, branches become masks. The iterations stop early only where every lane's eighth state
// is known already (see the swing below). Any other awake spring is handed over to StepOne.
// P is the pack: its type V, its width kLanes and its operations (the SSE ones by their names;
// All and Any ask a mask about the lanes of another, given as a vector and as Mask's bits; Select
// takes yes where a mask, all ones or zero in each lane, is set).
template <class P>
size_t StepSpringLanes(float* lanes, size_t n, const SpringLaneStep& k, uint32_t* handOver, size_t* handed) {
  using V = typename P::V;
  using S = SpringSet;
  constexpr uint32_t kW = S::kWidth;
  constexpr int kAll = (1 << P::kLanes) - 1;
  static_assert(kW % P::kLanes == 0);
  const V zero = P::Zero(), one = P::Set1(1.0f), vh = P::Set1(k.h);
  const float invI = 0, gravityScale = 1;
  const V linTolSqr = P::Set1(k.linTolSqr);
  const V wAdd = P::Set1(k.wAdd), vScale = P::Set1(k.vScale), wScale = P::Set1(k.wScale), wDamp = P::Set1(k.wDamp);
  const V ratio = P::Set1(k.dtRatio), maxTranslationSq = P::Set1(k.maxTranslationSq);
  const V timeToSleep = P::Set1(k.timeToSleep);
  auto isPlusZero = [&](V a) { return P::SameBits(a, zero); };
  auto isZero = [&](V a) { return P::CmpEq(a, zero); };                  // +0 or -0
  auto isFinite = [&](V a) { return P::CmpEq(P::Mul(a, zero), zero); };  // inf, NaN: NaN
  auto notNegativeFinite = [&](V a) { return P::And(isFinite(a), P::NotNegativeBits(a)); };
  auto select = [](V mask, V yes, V no) { return P::Select(mask, yes, no); };
  auto zeroWhere = [](V mask, V a) { return P::AndNot(mask, a); };  // +0 where the mask is set
  auto neg = [](V a) { return P::Xor(a, P::Set1(-0.0f)); };         // what unary minus does: the sign bit
  size_t steps = 0;
  // A pack is a group, or half of one: the next pack lies the pack's width on, or past the group.
  float* next = lanes;
  for (size_t i = 0; i < n; i += P::kLanes) {
    float* const group = next;
    next += (i + P::kLanes) % kW ? P::kLanes : S::kAllFields * kW - (kW - P::kLanes);
    auto load = [group](S::Field f) { return P::Load(group + kW * f); };
    auto store = [group](S::Field f, V value) { P::Store(group + kW * f, value); };
    const V awake = load(S::kAwake);
    if (!P::Mask(awake)) continue;
    // Worked out for every lane of the group at once, until one changes (none of it depends on
    // the angle or the joint).
    if (P::Mask(load(S::kKnown)) != kAll) {
      const V invMass = load(S::kInvMass);
      // v += h * invMass * (gravityScale * mass * gravity + force): the pull
      const V hm = P::Mul(vh, invMass);
      const V pull = P::Add(P::Mul(P::Mul(P::Set1(gravityScale), load(S::kMass)), zero), zero);
      store(S::kPull, P::Mul(hm, pull));
      // The joint: qB(+0) is (sin 0, cos 1).
      const V d = load(S::kDamping), stiffness = load(S::kStiffness);
      V gamma = P::Mul(vh, P::Add(d, P::Mul(vh, stiffness)));
      gamma = select(P::CmpNeq(gamma, zero), P::Div(one, gamma), gamma);
      store(S::kGamma, gamma);
      store(S::kBeta, P::Mul(P::Mul(vh, stiffness), gamma));
      const V lx = P::Sub(load(S::kAnchorX), zero), ly = P::Sub(load(S::kAnchorY), zero);
      const V rx = P::Sub(P::Mul(one, lx), P::Mul(zero, ly)), ry = P::Add(P::Mul(zero, lx), P::Mul(one, ly));
      store(S::kRx, rx);
      store(S::kRy, ry);
      const V vInvI = P::Set1(invI), vNegInvI = P::Set1(-invI);
      const V kxx = P::Add(P::Add(invMass, P::Mul(P::Mul(vInvI, ry), ry)), gamma);
      const V kxy = P::Mul(P::Mul(vNegInvI, rx), ry);
      const V kyx = kxy;
      const V kyy = P::Add(P::Add(invMass, P::Mul(P::Mul(vInvI, rx), rx)), gamma);
      V det = P::Sub(P::Mul(kxx, kyy), P::Mul(kyx, kxy));
      det = select(P::CmpNeq(det, zero), P::Div(one, det), det);
      const V mxx = P::Mul(det, kyy), myx = P::Mul(neg(det), kyx), mxy = P::Mul(neg(det), kxy);
      store(S::kMxx, mxx);
      store(S::kMyx, myx);
      store(S::kMxy, mxy);
      store(S::kMyy, P::Mul(det, kxx));
      const V maxImpulse = P::Mul(vh, load(S::kMaxForce));
      store(S::kMaxImpulse, maxImpulse);
      store(S::kMaxImpulseSq, P::Mul(maxImpulse, maxImpulse));
      // b2Cross(w, rB) for a spin of +0, the only one the lanes take.
      const V spinX = P::Mul(neg(zero), ry);
      store(S::kSpinX, spinX);
      store(S::kSpinY, P::Mul(zero, rx));
      store(S::kSteady, P::And(isFinite(rx), isFinite(ry)));
      // A spring that goes straight up or down (nothing across: v.x, impulse.x and C.x zeros) keeps
      // v.x and impulse.x at +0 through the iterations, and the across terms add nothing to the
      // rest: the x lane's step comes out as -0 plus a zero, the y lane's as -0 plus M.ey.y times
      // its own. So only the y lane is worked. Why each condition: tx stays -0 (zeros in, gamma
      // finite), sx stays a zero (M.ex.x finite, M.ey.x a zero), the clamp and v's update keep +0
      // (max impulse not negative, 1/m finite), M.ex.y * -0 is -0 (M.ex.y not negative).
      store(S::kUpright, P::And(P::And(isZero(spinX), P::And(isFinite(gamma), isFinite(mxx))),
                                P::And(P::And(isZero(myx), notNegativeFinite(maxImpulse)),
                                       P::And(isFinite(invMass), notNegativeFinite(mxy)))));
      store(S::kKnown, P::CmpEq(zero, zero));
    }
    V cx = load(S::kCx), cy = load(S::kCy), vx = load(S::kVx), vy = load(S::kVy), w = load(S::kW);
    const V invMass = load(S::kInvMass);
    V sleepTime = load(S::kSleepTime);
    V still = P::And(P::And(awake, load(S::kJoint)), isPlusZero(load(S::kA)));
    const V rx = load(S::kRx), ry = load(S::kRy), gamma = load(S::kGamma), beta = load(S::kBeta);
    vx = P::Add(vx, load(S::kPull));
    vy = P::Add(vy, load(S::kPull));
    w = P::Add(w, wAdd);
    vx = P::Mul(vx, vScale);
    vy = P::Mul(vy, vScale);
    w = P::Mul(w, wScale);
    const V bx = P::Mul(P::Sub(P::Add(cx, rx), load(S::kTargetX)), beta);
    const V by = P::Mul(P::Sub(P::Add(cy, ry), load(S::kTargetY)), beta);
    w = P::Mul(w, wDamp);
    V ix = P::Mul(load(S::kImpulseX), ratio), iy = P::Mul(load(S::kImpulseY), ratio);
    vx = P::Add(vx, P::Mul(invMass, ix));
    vy = P::Add(vy, P::Mul(invMass, iy));
    w = P::Add(w, P::Mul(P::Set1(invI), P::Sub(P::Mul(rx, iy), P::Mul(ry, ix))));
    still = P::And(still, P::And(isPlusZero(w), load(S::kSteady)));
    const int stillLanes = P::Mask(still);
    if (stillLanes) {
      // M * -t is -M * t to the bit (a product's rounding does not see signs): the iterations take
      // the matrix negated, once, rather than negating t each time.
      const V spinY = load(S::kSpinY), negMyy = neg(load(S::kMyy)), maxImpulseSq = load(S::kMaxImpulseSq);
      // Upright now: nothing across in v, the warm-started impulse or C.
      // (Both +0: no bit set in either.)
      const V upright = P::And(load(S::kUpright), P::And(isPlusZero(P::Or(vx, ix)), isZero(bx)));
      if ((P::Mask(upright) & stillLanes) == stillLanes) {
        V vy1 = vy, iy1 = iy;  // the state one iteration back
#pragma GCC unroll 8
        for (int it = 0; it < 8; ++it) {
          const V vy2 = vy1, iy2 = iy1;
          vy1 = vy, iy1 = iy;
          const V ty = P::Add(P::Add(P::Add(vy, spinY), by), P::Mul(gamma, iy));  // negated
          iy = P::Add(iy, P::Mul(negMyy, ty));
          const V lengthSq = P::Mul(iy, iy);
          const V clamp = P::CmpGt(lengthSq, maxImpulseSq);
          if (P::Any(clamp, still, stillLanes))
            iy = select(clamp, P::Mul(iy, P::Div(load(S::kMaxImpulse), P::Sqrt(lengthSq))), iy);  // seldom
          vy = P::Add(vy, P::Mul(invMass, P::Sub(iy, iy1)));
          // A state that came back after two iterations swings between the two from then on (an
          // iteration is a function of the state), or stands still: the eighth is known. Asked
          // after the fifth and the sixth alone, where the asking pays most on a board's springs.
          if (it >= 4 && it < 6 && P::All(P::And(P::SameBits(vy, vy2), P::SameBits(iy, iy2)), still, stillLanes)) {
            if ((7 - it) % 2) vy = vy1, iy = iy1;  // an odd number left: they end one back
            break;
          }
        }
      } else {
        const V spinX = load(S::kSpinX), negMxx = neg(load(S::kMxx)), negMyx = neg(load(S::kMyx)),
                negMxy = neg(load(S::kMxy));
        V vx1 = vx, vy1 = vy, ix1 = ix, iy1 = iy;
#pragma GCC unroll 8
        for (int it = 0; it < 8; ++it) {
          const V vx2 = vx1, vy2 = vy1, ix2 = ix1, iy2 = iy1;
          vx1 = vx, vy1 = vy, ix1 = ix, iy1 = iy;
          const V tx = P::Add(P::Add(P::Add(vx, spinX), bx), P::Mul(gamma, ix));  // negated, as ty
          const V ty = P::Add(P::Add(P::Add(vy, spinY), by), P::Mul(gamma, iy));
          V sx = P::Add(P::Mul(negMxx, tx), P::Mul(negMyx, ty)), sy = P::Add(P::Mul(negMxy, tx), P::Mul(negMyy, ty));
          ix = P::Add(ix, sx);
          iy = P::Add(iy, sy);
          const V lengthSq = P::Add(P::Mul(ix, ix), P::Mul(iy, iy));
          const V clamp = P::CmpGt(lengthSq, maxImpulseSq);
          if (P::Any(clamp, still, stillLanes)) {
            const V scale = P::Div(load(S::kMaxImpulse), P::Sqrt(lengthSq));
            ix = select(clamp, P::Mul(ix, scale), ix);
            iy = select(clamp, P::Mul(iy, scale), iy);
          }
          sx = P::Sub(ix, ix1);
          sy = P::Sub(iy, iy1);
          vx = P::Add(vx, P::Mul(invMass, sx));
          vy = P::Add(vy, P::Mul(invMass, sy));
          if (it >= 4 && it < 6) {  // as upright
            const V back = P::And(P::And(P::SameBits(vx, vx2), P::SameBits(vy, vy2)),
                                  P::And(P::SameBits(ix, ix2), P::SameBits(iy, iy2)));
            if (P::All(back, still, stillLanes)) {
              if ((7 - it) % 2) vx = vx1, vy = vy1, ix = ix1, iy = iy1;
              break;
            }
          }
        }
      }
      // All four finite, asked at once: a sum of finite floats that comes out infinite only hands the
      // lane to StepOne, which gives the same bits.
      still = P::And(still, isFinite(P::Add(P::Add(vx, vy), P::Add(ix, iy))));
    }
    const int lanesStill = P::Mask(still);
    if (lanesStill) {
      steps += static_cast<size_t>(P::Count(lanesStill));
      // The translation limit; the rotation one never applies to a spin of +0.
      const V tx = P::Mul(vh, vx), ty = P::Mul(vh, vy);
      const V travelSq = P::Add(P::Mul(tx, tx), P::Mul(ty, ty));
      const V far = P::CmpGt(travelSq, maxTranslationSq);
      if (P::Mask(far) & lanesStill) {
        const V scale = P::Div(P::Set1(k.maxTranslation), P::Sqrt(travelSq));
        vx = select(far, P::Mul(vx, scale), vx);
        vy = select(far, P::Mul(vy, scale), vy);
      }
      cx = P::Add(cx, P::Mul(vh, vx));
      cy = P::Add(cy, P::Mul(vh, vy));
      // The angle stays +0 (+0 plus h times a spin of +0), and w * w is never above the
      // angular tolerance.
      const V moving = P::CmpGt(P::Add(P::Mul(vx, vx), P::Mul(vy, vy)), linTolSqr);
      sleepTime = zeroWhere(moving, P::Add(sleepTime, vh));
      const V sleep = P::AndNot(moving, P::CmpGe(sleepTime, timeToSleep));
      sleepTime = zeroWhere(sleep, sleepTime);
      vx = zeroWhere(sleep, vx);
      vy = zeroWhere(sleep, vy);
      const V stillAwake = P::AndNot(sleep, awake);
      const bool whole = lanesStill == kAll;
      // The lanes not stepped keep what they hold (asked that way round, the old value can come
      // straight from memory).
      const V unstepped = P::Xor(still, P::CmpEq(zero, zero));
      auto keep = [&](S::Field f, V value) { store(f, whole ? value : select(unstepped, load(f), value)); };
      keep(S::kCx, cx);
      keep(S::kCy, cy);
      keep(S::kVx, vx);
      keep(S::kVy, vy);
      keep(S::kW, zero);  // the spin of a lane that went through is +0, asleep or not
      keep(S::kImpulseX, ix);
      keep(S::kImpulseY, iy);
      keep(S::kSleepTime, sleepTime);
      store(S::kAwake, select(still, stillAwake, awake));
    }
    for (int rest = P::Mask(awake) & ~lanesStill, lane = 0; rest; rest >>= 1, ++lane)
      if (rest & 1) handOver[(*handed)++] = static_cast<uint32_t>(i + static_cast<size_t>(lane));
  }
  return steps;
}

}  // namespace
}  // namespace brisolia
