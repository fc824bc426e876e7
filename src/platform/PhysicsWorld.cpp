#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace brisolia {

struct PhysicsWorld::Impl {
  b2World world{b2Vec2(0, 0)};
  b2Body* ground = nullptr;
  bool stepped = false;
  float steppedDt = 0;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  b2BodyDef def;
  impl_->ground = impl_->world.CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto* b : bodies_) {
    b->body_ = nullptr;
    b->joint_ = nullptr;
    b->registered_ = false;
    b->springed_ = false;
  }
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.registered_) return;
  body.registered_ = true;
  bodies_.push_back(&body);
  CreateBody(body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
  if (!body.registered_) return;
  body.registered_ = false;
  body.springed_ = false;
  if (auto it = std::find(bodies_.begin(), bodies_.end(), &body); it != bodies_.end()) bodies_.erase(it);
  if (body.body_) impl_->world.DestroyBody(static_cast<b2Body*>(body.body_));  // takes its joint too
  body.body_ = nullptr;
  body.joint_ = nullptr;
}

void PhysicsWorld::CreateBody(Rigidbody& r) {
  Vec3 p = r.gameObject().position();
  r.lastPosition_ = p;
  r.lastParentPosition_ = r.gameObject().parent() ? r.gameObject().parent()->position() : Vec3{};
  if (!r.colliderOn_) {
    // What b2World::CreateBody and b2Body::SetMassData leave for a fixed-rotation body at p.
    Rigidbody::Spring& s = r.spring_;
    s = {};
    s.cx = p.x;
    s.cy = p.y;
    s.mass = r.mass > 0 ? r.mass : 1.0f;
    s.invMass = 1.0f / s.mass;
    r.springed_ = true;
    if (r.hasTarget_) r.SetTarget(r.target_);
    return;
  }
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(p.x, p.y);
  def.fixedRotation = true;
  def.bullet = false;
  auto* body = impl_->world.CreateBody(&def);
  b2MassData mass{r.mass, b2Vec2(0, 0), 0};
  body->SetMassData(&mass);
  r.body_ = body;
  // A switched-off collider has no fixture at all: nothing enters the broad phase.
  if (r.colliderOn_) r.SetColliderEnabled(true);
  if (r.hasTarget_) r.SetTarget(r.target_);
}

void PhysicsWorld::MoveIntoBox2D(Rigidbody& r) {
  // The collider came on: from here Box2D solves the body, from where it is and as fast as it goes
  // (the joint's warm start begins afresh).
  const Rigidbody::Spring s = r.spring_;
  r.springed_ = false;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(s.cx, s.cy);
  def.linearVelocity.Set(s.vx, s.vy);
  def.fixedRotation = true;
  def.awake = s.awake;
  auto* body = impl_->world.CreateBody(&def);
  b2MassData mass{r.mass, b2Vec2(0, 0), 0};
  body->SetMassData(&mass);
  r.body_ = body;
  if (s.joint) {
    // The spring's constants as they were (b2LinearStiffness against the ground gives the same).
    b2MouseJointDef jd;
    jd.bodyA = impl_->ground;
    jd.bodyB = body;
    jd.target = b2Vec2(s.targetX, s.targetY);
    jd.maxForce = s.maxForce;
    jd.stiffness = s.stiffness;
    jd.damping = s.damping;
    r.joint_ = impl_->world.CreateJoint(&jd);
  }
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
void PhysicsWorld::SolveSpring(Rigidbody::Spring& s, float h, float dtRatio) {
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

namespace {
// The world position and lossy scale of a parent, worked out once for the run of siblings
// that share it (gems on a board): the same numbers as each child asking on its own.
struct ParentFrame {
  const GameObject* parent = nullptr;
  Vec3 position, scale{1, 1, 1};
  void For(const GameObject* p) {
    if (p == parent) return;
    parent = p;
    position = p ? p->position() : Vec3{};
    scale = p ? p->lossyScale() : Vec3{1, 1, 1};
  }
  Vec3 PositionOf(const GameObject& o) const { return parent ? o.PositionUnder(position, scale) : o.localPosition; }
  void Forget() { parent = nullptr; }
};
}  // namespace

void PhysicsWorld::Step(float dt) {
  // Bring bodies in line with what the game did to their objects since the last step.
  // Nothing here moves an object, so a parent's frame holds for the whole pass.
  ParentFrame frame;
  for (auto* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body && !r->springed_) continue;
    GameObject& o = r->gameObject();
    frame.For(o.parent());
    Vec3 parentNow = frame.parent ? frame.position : Vec3{};
    Vec3 carried = parentNow - r->lastParentPosition_;
    if (carried.x != 0 || carried.y != 0) {
      // The parent moved (the board slides): the body and its target travel along.
      if (r->hasTarget_) r->SetTarget({r->target_.x + carried.x, r->target_.y + carried.y});
    }
    Vec3 now = frame.PositionOf(o);
    if (!(now == r->lastPosition_)) {
      if (body) {
        body->SetTransform(b2Vec2(now.x, now.y), 0);
      } else {
        r->spring_.cx = now.x;  // b2Body::SetTransform: the centre moves, the velocity stays
        r->spring_.cy = now.y;
        r->spring_.a = 0;
      }
    }
    r->lastParentPosition_ = parentNow;
  }
  const float dtRatio = invDt0_ * dt;
  StepBox2D(dt);
  for (auto* r : bodies_)
    if (r->springed_) SolveSpring(r->spring_, dt, dtRatio);
  if (dt > 0.0f) invDt0_ = 1.0f / dt;
  // Moving an object with children may move a later body's parent: then the frame is worked out again.
  frame.Forget();
  for (auto* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body && !r->springed_) continue;
    GameObject& o = r->gameObject();
    frame.For(o.parent());
    Vec3 w = frame.PositionOf(o);
    Vec3 to = body ? Vec3{body->GetPosition().x, body->GetPosition().y, w.z} : Vec3{r->spring_.cx, r->spring_.cy, w.z};
    if (frame.parent) o.SetPositionUnder(to, frame.position, frame.scale);
    else o.localPosition = to;
    r->lastPosition_ = frame.PositionOf(o);
    if (!o.children().empty()) frame.Forget();
  }
}

void PhysicsWorld::StepBox2D(float dt) {
  // With the ground alone a step changes only Box2D's warm-start ratio, the same 1/dt each time:
  // once it has stepped, steps without bodies of its own can be left out.
  if (impl_->world.GetBodyCount() <= 1 && impl_->stepped && dt == impl_->steppedDt) return;
  impl_->world.Step(dt, 8, 3);
  impl_->stepped = true;
  impl_->steppedDt = dt;
}

void PhysicsWorld::SkipStep(float dt) {
  StepBox2D(dt);
  if (dt > 0.0f) invDt0_ = 1.0f / dt;
}

bool PhysicsWorld::anyAwake() const {
  for (auto* r : bodies_) {
    if (r->springed_ && r->spring_.awake) return true;
    if (auto* body = static_cast<b2Body*>(r->body_); body && body->IsAwake()) return true;
  }
  return false;
}

void* PhysicsWorld::CreateTargetJoint(Rigidbody& r, Vec2 target) {
  b2MouseJointDef def;
  def.bodyA = impl_->ground;
  def.bodyB = static_cast<b2Body*>(r.body_);
  def.target = b2Vec2(target.x, target.y);
  def.maxForce = r.jointMaxForce * r.mass;
  b2LinearStiffness(def.stiffness, def.damping, r.jointFrequency, r.jointDamping, def.bodyA, def.bodyB);
  return impl_->world.CreateJoint(&def);
}

}  // namespace brisolia
