#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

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
  if (body.springed_) springs_.Remove(body.slot_);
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
    SpringSet::Spring s;
    s.cx = p.x;
    s.cy = p.y;
    s.mass = r.mass > 0 ? r.mass : 1.0f;
    s.invMass = 1.0f / s.mass;
    springs_.Add(s, &r.slot_);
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
  const SpringSet::Spring s = springs_.Get(r.slot_);
  springs_.Remove(r.slot_);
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
// The world position and lossy scale of a parent, worked out once for the run of siblings
// that share it (gems on a board): the same numbers as each child asking on its own. Kept in
// plain locals of the passes, so that writing an object does not make them read again.
struct ParentFrame {
  const GameObject* parent = nullptr;
  bool known = false;
  Vec3 position, scale{1, 1, 1};
  void For(const GameObject* p) {
    if (known && p == parent) return;
    known = true;
    parent = p;
    position = p ? p->position() : Vec3{};
    scale = p ? p->lossyScale() : Vec3{1, 1, 1};
  }
};
}  // namespace

void PhysicsWorld::Step(float dt) {
  // Bring bodies in line with what the game did to their objects since the last step.
  // Nothing here moves an object, so a parent's frame holds for the whole pass.
  ParentFrame frame;
  for (Rigidbody* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body && !r->springed_) continue;
    GameObject& o = r->gameObject();
    frame.For(o.parent());
    const Vec3 P = frame.position, S = frame.scale;  // P is zero without a parent
    const Vec3 lastParent = r->lastParentPosition_;
    const float carriedX = P.x - lastParent.x, carriedY = P.y - lastParent.y;
    if (carriedX != 0 || carriedY != 0) {
      // The parent moved (the board slides): the body and its target travel along.
      if (r->hasTarget_) r->SetTarget({r->target_.x + carriedX, r->target_.y + carriedY});
    }
    const Vec3 L = o.localPosition;
    const Vec3 now = frame.parent ? Vec3{P.x + L.x * S.x, P.y + L.y * S.y, P.z + L.z} : L;
    if (!(now == r->lastPosition_)) {
      if (body) {
        body->SetTransform(b2Vec2(now.x, now.y), 0);
      } else {
        springs_.Teleport(r->slot_, now.x, now.y);
      }
    }
    r->lastParentPosition_ = P;
  }
  const float dtRatio = invDt0_ * dt;
  StepBox2D(dt);
  springs_.Step(dt, dtRatio);
  if (dt > 0.0f) invDt0_ = 1.0f / dt;
  // Moving an object with children may move a later body's parent: then the frame is worked out again.
  frame.known = false;
  for (Rigidbody* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body && !r->springed_) continue;
    GameObject& o = r->gameObject();
    frame.For(o.parent());
    const Vec3 P = frame.position, S = frame.scale;
    float toX, toY;
    if (body) {
      toX = body->GetPosition().x;
      toY = body->GetPosition().y;
    } else {
      toX = springs_.x(r->slot_);
      toY = springs_.y(r->slot_);
    }
    const float z = o.localPosition.z;
    if (frame.parent) {
      const Vec3 local{S.x != 0 ? (toX - P.x) / S.x : 0, S.y != 0 ? (toY - P.y) / S.y : 0, (P.z + z) - P.z};
      o.localPosition = local;
      r->lastPosition_ = {P.x + local.x * S.x, P.y + local.y * S.y, P.z + local.z};
    } else {
      o.localPosition = {toX, toY, z};
      r->lastPosition_ = o.localPosition;
    }
    if (!o.children().empty()) frame.known = false;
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
    if (r->springed_ && springs_.awake(r->slot_)) return true;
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
