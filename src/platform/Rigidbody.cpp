/*
 * Routes a body's collider, target and velocity to whichever solver holds it: the world's
 * SpringSet while springed_, else the Box2D body behind body_. Awake enters it into the world and
 * OnDestroy takes it out. With neither solver, settings are only stored and velocity reads zero.
 */
#include "platform/Rigidbody.h"

#include <box2d/box2d.h>

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace brisolia {

Rigidbody::~Rigidbody() = default;

void Rigidbody::Awake() { engine().physics().Add(*this); }

void Rigidbody::OnDestroy() { engine().physics().Remove(*this); }

bool Rigidbody::ResetForReuse() {
  if (registered_ || body_ || joint_ || springed_) return false;  // still in a world
  // Copying from a fresh body leaves the defaults in the header alone; a new field has to be
  // copied here too.
  Rigidbody fresh;
  boxSize = fresh.boxSize;
  mass = fresh.mass;
  jointFrequency = fresh.jointFrequency;
  jointDamping = fresh.jointDamping;
  jointMaxForce = fresh.jointMaxForce;
  slot_ = fresh.slot_;
  order_ = fresh.order_;
  target_ = fresh.target_;
  hasTarget_ = fresh.hasTarget_;
  colliderOn_ = fresh.colliderOn_;
  track_ = fresh.track_;
  return true;
}

void Rigidbody::SetColliderEnabled(bool on) {
  colliderOn_ = on;
  if (springed_) {
    if (!on) return;
    // Has to come before body_ is read, since a spring is solved outside Box2D.
    engine().physics().MoveIntoBox2D(*this);
  }
  auto* body = static_cast<b2Body*>(body_);
  if (!body) return;
  auto* fixture = body->GetFixtureList();
  if (on && !fixture) {
    b2PolygonShape box;
    box.SetAsBox(boxSize.x / 2, boxSize.y / 2);
    b2FixtureDef def;
    def.shape = &box;
    def.density = 0;  // the mass is set on the body
    body->CreateFixture(&def);
    // With density 0 the fixture brings no mass of its own; zero inertia keeps contacts from
    // turning the box.
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
    body->SetAwake(true);
  } else if (!on && fixture) {
    body->DestroyFixture(fixture);
    // DestroyFixture works the mass out again from the fixtures left, so it is set once more.
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
  }
}

void Rigidbody::SetTarget(Vec2 p) {
  target_ = p;
  hasTarget_ = true;
  if (springed_) {
    SpringSet& set = engine().physics().springs_;
    if (set.hasJoint(slot_)) {
      set.Retarget(slot_, p.x, p.y);
    } else {
      JoinSpring(set, p);
    }
    return;
  }
  auto* body = static_cast<b2Body*>(body_);
  if (!body) return;
  if (!joint_) {
    joint_ = engine().physics().CreateTargetJoint(*this, p);
  } else {
    static_cast<b2MouseJoint*>(joint_)->SetTarget(b2Vec2(p.x, p.y));
  }
  // Box2D does not solve a sleeping body, so it must be awake to follow the target.
  body->SetAwake(true);
}

void Rigidbody::JoinSpring(SpringSet& set, Vec2 p) {
  // b2MouseJoint's constructor: the anchor is the target in the body's frame (angle 0),
  // the spring constants as b2LinearStiffness gives them against the static ground.
  const b2Rot q(set.angle(slot_));
  const b2Vec2 local = b2MulT(b2Transform(b2Vec2(set.x(slot_), set.y(slot_)), q), b2Vec2(p.x, p.y));
  const float m = set.mass(slot_);
  const float omega = 2.0f * b2_pi * jointFrequency;
  // With mass 1 and the default 4.5 Hz and 0.72, omega is about 28.3, the stiffness 799 and the
  // damping 40.7.
  set.Join(slot_,
           {p.x, p.y, local.x, local.y, jointMaxForce * mass, m * omega * omega, 2.0f * m * jointDamping * omega});
}

Vec2 Rigidbody::velocity() const {
  if (springed_) {
    const SpringSet& set = engine().physics().springs_;
    return {set.vx(slot_), set.vy(slot_)};
  }
  auto* body = static_cast<b2Body*>(body_);
  if (!body) return {};
  auto v = body->GetLinearVelocity();
  return {v.x, v.y};
}

}  // namespace brisolia
