#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace brisolia {

struct PhysicsWorld::Impl {
  b2World world{b2Vec2(0, 0)};
  b2Body* ground = nullptr;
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
  std::erase(bodies_, &body);
  if (body.body_) impl_->world.DestroyBody(static_cast<b2Body*>(body.body_));  // takes its joint too
  body.body_ = nullptr;
  body.joint_ = nullptr;
}

void PhysicsWorld::CreateBody(Rigidbody& r) {
  Vec3 p = r.gameObject().position();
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
  r.lastPosition_ = p;
  r.lastParentPosition_ = r.gameObject().parent() ? r.gameObject().parent()->position() : Vec3{};
  if (r.hasTarget_) r.SetTarget(r.target_);
}

void PhysicsWorld::Step(float dt) {
  // Bring bodies in line with what the game did to their objects since the last step.
  for (auto* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body) continue;
    GameObject& o = r->gameObject();
    Vec3 parentNow = o.parent() ? o.parent()->position() : Vec3{};
    Vec3 carried = parentNow - r->lastParentPosition_;
    if (carried.x != 0 || carried.y != 0) {
      // The parent moved (the board slides): the body and its target travel along.
      if (r->hasTarget_) r->SetTarget({r->target_.x + carried.x, r->target_.y + carried.y});
    }
    Vec3 now = o.position();
    if (!(now == r->lastPosition_)) body->SetTransform(b2Vec2(now.x, now.y), 0);
    r->lastParentPosition_ = parentNow;
  }
  impl_->world.Step(dt, 8, 3);
  for (auto* r : bodies_) {
    auto* body = static_cast<b2Body*>(r->body_);
    if (!body) continue;
    GameObject& o = r->gameObject();
    Vec3 w = o.position();
    auto bp = body->GetPosition();
    o.SetPosition({bp.x, bp.y, w.z});
    r->lastPosition_ = o.position();
  }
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
