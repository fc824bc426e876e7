#include "platform/Rigidbody.h"

#include <box2d/box2d.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"

namespace brisolia {

Rigidbody::~Rigidbody() = default;

void Rigidbody::Awake() { engine().physics().Add(*this); }

void Rigidbody::OnDestroy() { engine().physics().Remove(*this); }

void Rigidbody::SetColliderEnabled(bool on) {
  colliderOn_ = on;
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
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
    body->SetAwake(true);
  } else if (!on && fixture) {
    body->DestroyFixture(fixture);
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
  }
}

void Rigidbody::SetTarget(Vec2 p) {
  target_ = p;
  hasTarget_ = true;
  auto* body = static_cast<b2Body*>(body_);
  if (!body) return;
  if (!joint_) {
    joint_ = engine().physics().CreateTargetJoint(*this, p);
  } else {
    static_cast<b2MouseJoint*>(joint_)->SetTarget(b2Vec2(p.x, p.y));
  }
  body->SetAwake(true);
}

Vec2 Rigidbody::velocity() const {
  auto* body = static_cast<b2Body*>(body_);
  if (!body) return {};
  auto v = body->GetLinearVelocity();
  return {v.x, v.y};
}

}  // namespace brisolia
