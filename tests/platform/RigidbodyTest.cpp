// Bodies without a collider are solved outside Box2D. They must land exactly where and when
// Box2D puts them: the same floats, step for step, through targets, teleports and sleep.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"

namespace brisolia {
namespace {

/// A body as the engine made it with Box2D alone: a fixed-rotation body, no fixture, a mouse
/// joint to a static ground made on the first target, woken by every target.
struct Box2DBody {
  b2World* world;
  b2Body* ground;
  b2Body* body = nullptr;
  b2MouseJoint* joint = nullptr;
  float mass;

  Box2DBody(b2World& w, b2Body& g, Vec2 at, float m) : world(&w), ground(&g), mass(m) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(at.x, at.y);
    def.fixedRotation = true;
    body = world->CreateBody(&def);
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
  }
  void SetTarget(Vec2 p) {
    if (!joint) {
      b2MouseJointDef def;
      def.bodyA = ground;
      def.bodyB = body;
      def.target = b2Vec2(p.x, p.y);
      def.maxForce = 4000 * mass;
      b2LinearStiffness(def.stiffness, def.damping, 4.5f, 0.72f, def.bodyA, def.bodyB);
      joint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    } else {
      joint->SetTarget(b2Vec2(p.x, p.y));
    }
    body->SetAwake(true);
  }
};

TEST(RigidbodyTest, LoneBodiesLandWhereAndWhenBox2DLandsThem) {
  Engine engine(EngineConfig{});
  b2World world(b2Vec2(0, 0));
  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);

  std::mt19937 random(16);
  std::uniform_real_distribution<float> place(-6.f, 14.f);
  std::uniform_int_distribution<int> percent(0, 99);
  const float masses[] = {1.f, 1.f, 2.5f, 0.4f};
  std::vector<Rigidbody*> ours;
  std::vector<std::unique_ptr<Box2DBody>> theirs;
  for (int i = 0; i < 24; ++i) {
    const Vec2 at{place(random), place(random)};
    const float mass = masses[i % 4];
    auto& object = engine.Instantiate(
        [mass](GameObject* parent) -> GameObject& {
          auto& o = Engine::Current().CreateObject("Body", parent);
          auto& body = o.AddComponent<Rigidbody>();
          body.mass = mass;
          body.SetColliderEnabled(false);
          return o;
        },
        nullptr, {at.x, at.y, 1});
    ours.push_back(object.GetComponent<Rigidbody>());
    theirs.push_back(std::make_unique<Box2DBody>(world, *ground, at, mass));
  }

  int asleepSteps = 0;
  for (int step = 0; step < 3000; ++step) {
    for (size_t i = 0; i < ours.size(); ++i) {
      const int roll = percent(random);
      if (roll < 2 || (step == 0 && i % 3 != 0)) {
        const Vec2 target{place(random), place(random)};
        ours[i]->SetTarget(target);
        theirs[i]->SetTarget(target);
      } else if (roll < 3) {
        // A gem dropped in from above the board: the object moves, the body follows at the next step.
        const Vec3 from{place(random), place(random) + 10, 1};
        ours[i]->gameObject().SetPosition(from);
        theirs[i]->body->SetTransform(b2Vec2(from.x, from.y), 0);
      }
    }
    engine.physics().Step(0.02f);
    world.Step(0.02f, 8, 3);
    for (size_t i = 0; i < ours.size(); ++i) {
      const Vec3 p = ours[i]->gameObject().position();
      const b2Vec2 q = theirs[i]->body->GetPosition();
      const Vec2 v = ours[i]->velocity();
      const b2Vec2 u = theirs[i]->body->GetLinearVelocity();
      ASSERT_TRUE(p.x == q.x && p.y == q.y && v.x == u.x && v.y == u.y)
          << "body " << i << " at step " << step << ": (" << p.x << ", " << p.y << ") moving (" << v.x << ", " << v.y
          << "), Box2D (" << q.x << ", " << q.y << ") moving (" << u.x << ", " << u.y << ")";
      if (!theirs[i]->body->IsAwake()) ++asleepSteps;
    }
  }
  EXPECT_GT(asleepSteps, 1000);  // the run went through sleep and waking, not only motion
}

}  // namespace
}  // namespace brisolia
