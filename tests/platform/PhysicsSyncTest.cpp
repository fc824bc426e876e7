// A physics step takes what the game did to each body's object (a move, the parent's slide) into
// the body, steps, and leaves the body's position on its object in its parent's frame. Checked
// against a model of that rule on Box2D's own bodies and a copy of the object tree, body by body
// in the order they came: every local position the same to the bit, step for step.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
#include "platform/Template.h"

namespace brisolia {
namespace {

bool SameBits(Vec3 a, Vec3 b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

/// The model's copy of an object: where it sits in its parent, its scale, its parent.
struct Node {
  int parent = -1;
  Vec3 local, scale{1, 1, 1};
};

b2Body* MakeGround(b2World& world) {
  const b2BodyDef def;
  return world.CreateBody(&def);
}

struct Model {
  std::vector<Node> nodes;
  b2World world{b2Vec2(0, 0)};
  b2Body* ground = MakeGround(world);
  struct Body {
    int node;
    b2Body* body;
    b2MouseJoint* joint = nullptr;
    float mass;
    Vec2 target;
    bool hasTarget = false;
    Vec3 lastPosition, lastParent;
  };
  std::vector<Body> bodies;  // in the order they came

  Vec3 Lossy(int i) const {
    Vec3 s = nodes[i].scale;
    for (int p = nodes[i].parent; p >= 0; p = nodes[p].parent)
      s = {s.x * nodes[p].scale.x, s.y * nodes[p].scale.y, s.z * nodes[p].scale.z};
    return s;
  }
  Vec3 World(int i) const {
    const Node& n = nodes[i];
    if (n.parent < 0) return n.local;
    const Vec3 P = World(n.parent), S = Lossy(n.parent);
    return {P.x + n.local.x * S.x, P.y + n.local.y * S.y, P.z + n.local.z};
  }
  void Add(int node, float mass) {
    const Vec3 at = World(node);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(at.x, at.y);
    def.fixedRotation = true;
    b2Body* body = world.CreateBody(&def);
    b2MassData data{mass, b2Vec2(0, 0), 0};
    body->SetMassData(&data);
    const int parent = nodes[node].parent;
    bodies.push_back({node, body, nullptr, mass, {}, false, at, parent >= 0 ? World(parent) : Vec3{}});
  }
  void SetTarget(Body& b, Vec2 p) {
    b.target = p;
    b.hasTarget = true;
    if (!b.joint) {
      b2MouseJointDef def;
      def.bodyA = ground;
      def.bodyB = b.body;
      def.target = b2Vec2(p.x, p.y);
      def.maxForce = 4000 * b.mass;
      b2LinearStiffness(def.stiffness, def.damping, 4.5f, 0.72f, def.bodyA, def.bodyB);
      b.joint = static_cast<b2MouseJoint*>(world.CreateJoint(&def));
    } else {
      b.joint->SetTarget(b2Vec2(p.x, p.y));
    }
    b.body->SetAwake(true);
  }
  void Step() {
    for (Body& b : bodies) {
      const int parent = nodes[b.node].parent;
      const Vec3 P = parent >= 0 ? World(parent) : Vec3{};
      const float carriedX = P.x - b.lastParent.x, carriedY = P.y - b.lastParent.y;
      if ((carriedX != 0 || carriedY != 0) && b.hasTarget) SetTarget(b, {b.target.x + carriedX, b.target.y + carriedY});
      const Vec3 now = World(b.node);
      if (!(now == b.lastPosition)) b.body->SetTransform(b2Vec2(now.x, now.y), 0);
      b.lastParent = P;
    }
    world.Step(0.02f, 8, 3);
    for (Body& b : bodies) {
      Node& n = nodes[b.node];
      const b2Vec2 to = b.body->GetPosition();
      if (n.parent < 0) {
        n.local = {to.x, to.y, n.local.z};
        b.lastPosition = n.local;
        continue;
      }
      const Vec3 P = World(n.parent), S = Lossy(n.parent);
      n.local = {S.x != 0 ? (to.x - P.x) / S.x : 0, S.y != 0 ? (to.y - P.y) / S.y : 0, (P.z + n.local.z) - P.z};
      b.lastPosition = {P.x + n.local.x * S.x, P.y + n.local.y * S.y, P.z + n.local.z};
    }
  }
};

enum class Layout {
  kFlat,    // bodies under two boards and at the root
  kNested,  // some bodies' objects under other bodies' objects
  kShared,  // some objects carry two bodies
};

struct Scene {
  std::string name;
  Layout layout;
};

class PhysicsSyncTest : public ::testing::TestWithParam<Scene> {};

TEST_P(PhysicsSyncTest, ObjectsEndWhereTheModelPutsThem) {
  const Layout layout = GetParam().layout;
  Engine engine(EngineConfig{});
  Model model;
  std::vector<GameObject*> objects;  // objects[i] is model.nodes[i]
  struct Pair {
    Rigidbody* ours;
    size_t theirs;  // in model.bodies
  };
  std::vector<Pair> pairs;
  std::mt19937 random(1600 + static_cast<int>(layout));
  std::uniform_real_distribution<float> place(-5.f, 5.f);
  std::uniform_int_distribution<int> roll(0, 999);
  const float masses[] = {1.f, 2.5f, 0.4f};

  auto addPlain = [&](int parent, Vec3 at, Vec3 scale) {
    GameObject& o = engine.CreateObject("Board", parent >= 0 ? objects[parent] : nullptr);
    o.SetLocalPosition(at);
    o.localScale = scale;
    objects.push_back(&o);
    model.nodes.push_back({parent, at, scale});
    return static_cast<int>(objects.size() - 1);
  };
  auto addBodies = [&](int parent, Vec3 at, int count) {
    const float mass = masses[objects.size() % 3];
    GameObject& o = engine.Instantiate(
        [mass, count](GameObject* p) -> GameObject& {
          auto& made = Engine::Current().CreateObject("Body", p);
          for (int i = 0; i < count; ++i) {
            auto& body = made.AddComponent<Rigidbody>();
            body.mass = mass;
            body.SetColliderEnabled(false);
          }
          return made;
        },
        parent >= 0 ? objects[parent] : nullptr, at);
    objects.push_back(&o);
    model.nodes.push_back({parent, at});
    const int node = static_cast<int>(objects.size() - 1);
    for (const auto& c : o.components()) {
      pairs.push_back({static_cast<Rigidbody*>(c.get()), model.bodies.size()});
      model.Add(node, mass);
    }
    return node;
  };
  auto someBody = [&]() -> Pair& { return pairs[static_cast<size_t>(roll(random)) % pairs.size()]; };
  auto spot = [&] { return Vec3{place(random), place(random), 1}; };

  const int board = addPlain(-1, {0.25f, -1.5f, 0.45f}, {0.9f, 0.9f, 1});
  const int tray = addPlain(board, {3, 1, 0.3f}, {0.75f, 1.25f, 1});
  const int parents[] = {-1, board, board, tray};
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(addBodies(parents[i % 4], spot(), 1));
  for (int i = 0; i < 4; ++i) addBodies(-1, spot(), 1);  // runs of bodies under one parent, as gems
  for (int i = 0; i < 9; ++i) addBodies(i < 5 ? board : tray, spot(), 1);
  std::vector<int> run;  // a board's worth, mostly left alone
  for (int i = 0; i < 16; ++i) run.push_back(addBodies(board, spot(), 1));
  if (layout == Layout::kNested) {
    // Bodies moved under a body made after them: a body's object is written before its parent's.
    std::vector<int> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(addBodies(-1, spot(), 1));
    const int holder = addBodies(board, spot(), 1);
    for (int kid : kids) {
      objects[kid]->SetParent(objects[holder], false);
      model.nodes[kid].parent = holder;
    }
  }
  if (layout == Layout::kShared) addBodies(tray, spot(), 2);

  for (int step = 0; step < 1500; ++step) {
    std::vector<size_t> leaving;
    auto destroy = [&](GameObject& o) {
      engine.Destroy(o);
      for (size_t i = 0; i < pairs.size(); ++i)
        if (&pairs[i].ours->gameObject() == &o) leaving.push_back(i);
    };
    // Early bodies go: the last ones made take their places among the springs.
    if (step == 10) destroy(*objects[first[0]]);
    if (step == 5 || step == 30 || step == 60 || step == 90) {
      // The latest body moves as it is under one of the board's on its way somewhere, which
      // nobody touched: from here on that one is written first. Later it moves out again; then
      // the same once more, moved as a pool moves a few at once.
      const bool under = step == 5 || step == 60;
      const int node = model.bodies[pairs.back().theirs].node;
      GameObject& o = pairs.back().ours->gameObject();
      auto holder = std::find_if(pairs.begin(), pairs.end(),
                                 [&](const Pair& q) { return model.bodies[q.theirs].node == run[9]; });
      if (holder != pairs.end() && o.children().empty() && &holder->ours->gameObject() != &o) {
        for (int i = 0; i < 2 && under; ++i) {  // the first target takes hold where it is, the second pulls
          const Vec3 t = spot();
          holder->ours->SetTarget({t.x, t.y});
          model.SetTarget(model.bodies[holder->theirs], {t.x, t.y});
        }
        GameObject* to = under ? &holder->ours->gameObject() : nullptr;
        if (step < 60) {
          o.SetParent(to, false);
        } else {
          GameObject* const moved[] = {&o};
          GameObject::SetParentOfAll(moved, to);
        }
        model.nodes[static_cast<size_t>(node)].parent = under ? model.bodies[holder->theirs].node : -1;
      }
    }
    for (int op = 0; op < 3 && step != 10; ++op) {
      const int r = roll(random);
      Pair& p = someBody();
      Model::Body& b = model.bodies[p.theirs];
      GameObject& o = p.ours->gameObject();
      Node& n = model.nodes[static_cast<size_t>(b.node)];
      if (r < 60) {
        const Vec3 t = spot();
        p.ours->SetTarget({t.x, t.y});
        model.SetTarget(b, {t.x, t.y});
      } else if (r < 70) {
        // The game puts the object somewhere: the body follows at the next step.
        n.local = spot();
        o.SetLocalPosition(n.local);
      } else if (r < 75) {
        n.local.z = place(random) / 7;  // its depth alone: the body is put where it is
        o.SetLocalPosition({o.localPosition().x, o.localPosition().y, n.local.z});
      } else if (r < 80) {
        n.local.x = -0.0f;
        o.SetLocalPosition({-0.0f, o.localPosition().y, o.localPosition().z});
      } else if (r < 100 && step % 300 < 40) {
        // The board slides in: its bodies and their targets travel along.
        float& along = step < 600 ? model.nodes[board].local.x : model.nodes[board].local.y;
        along += 0.125f;
        objects[board]->SetLocalPosition(model.nodes[board].local);
      } else if (r < 103) {
        const Vec3 scale{r == 100 ? 0.0f : 0.8f, 1.1f, 1};  // a scale of 0 leaves the bodies at its origin
        model.nodes[tray].scale = scale;
        objects[tray]->localScale = scale;
      } else if (r < 106 && pairs.size() > 12 && o.children().empty()) {
        destroy(o);
        break;
      } else if (r < 109) {
        addBodies(parents[r % 4], spot(), 1);
      } else if (r < 112 && o.children().empty()) {
        // Moved under another parent, keeping its place or as it is (then the body follows at the
        // next step); late on also under another body's object.
        Pair& q = someBody();
        const int holder = model.bodies[q.theirs].node;
        const bool underBody = (layout == Layout::kNested || step >= 1200) && holder != b.node;
        const int to = underBody ? holder : parents[r % 4];
        if (underBody) {
          // On its way somewhere: what is under it is written after it.
          const Vec3 t = spot();
          q.ours->SetTarget({t.x, t.y});
          model.SetTarget(model.bodies[q.theirs], {t.x, t.y});
        }
        o.SetParent(to >= 0 ? objects[static_cast<size_t>(to)] : nullptr, r % 2 == 0);
        n.parent = to;
        n.local = o.localPosition();
        n.scale = o.localScale;
      } else if (r < 114) {
        // A few of one parent moved at once as they are, as a pool puts them away.
        std::vector<GameObject*> group;
        std::vector<int> nodes;
        for (size_t i = 0; i < pairs.size() && group.size() < 3; ++i) {
          const Pair& q = pairs[(i + static_cast<size_t>(r)) % pairs.size()];
          GameObject& m = q.ours->gameObject();
          if (m.parent() != o.parent() || !m.children().empty() ||
              std::find(group.begin(), group.end(), &m) != group.end())
            continue;
          group.push_back(&m);
          nodes.push_back(model.bodies[q.theirs].node);
        }
        const int to = n.parent == board ? tray : board;
        GameObject::SetParentOfAll(group, objects[static_cast<size_t>(to)]);
        for (int node : nodes) model.nodes[static_cast<size_t>(node)].parent = to;
      } else if (r < 116 && (layout == Layout::kNested || step >= 1200)) {
        // Made under a body's object on its way somewhere.
        const Vec3 t = spot();
        p.ours->SetTarget({t.x, t.y});
        model.SetTarget(b, {t.x, t.y});
        addBodies(b.node, spot(), 1);
      }
    }
    engine.Step(0.02);
    model.Step();
    // What was destroyed goes at the end of the frame: after its last step.
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
      const size_t theirs = pairs[*it].theirs;
      model.world.DestroyBody(model.bodies[theirs].body);
      model.bodies.erase(model.bodies.begin() + static_cast<long>(theirs));
      pairs.erase(pairs.begin() + static_cast<long>(*it));
      for (Pair& q : pairs)
        if (q.theirs > theirs) --q.theirs;
    }
    for (const Pair& p : pairs) {
      const Model::Body& b = model.bodies[p.theirs];
      const Vec3 ours = p.ours->gameObject().localPosition(), theirs = model.nodes[static_cast<size_t>(b.node)].local;
      const Vec2 v = p.ours->velocity();
      const b2Vec2 u = b.body->GetLinearVelocity();
      ASSERT_TRUE(SameBits(ours, theirs) && v.x == u.x && v.y == u.y)
          << "node " << b.node << " at step " << step << ": (" << ours.x << ", " << ours.y << ", " << ours.z
          << ") against (" << theirs.x << ", " << theirs.y << ", " << theirs.z << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PhysicsSyncTest,
                         ::testing::Values(Scene{"flat", Layout::kFlat}, Scene{"nested", Layout::kNested},
                                           Scene{"shared", Layout::kShared}),
                         [](const auto& info) { return info.param.name; });

// Bodies that come and go between steps (a frame shorter than a fixed step) leave the list whole:
// the count follows, and the ones left still follow their targets.
TEST(PhysicsSyncListTest, BodiesThatComeAndGoBetweenStepsLeaveTheRestInPlay) {
  Engine engine(EngineConfig{});
  const Template body = [](GameObject* parent) -> GameObject& {
    auto& o = Engine::Current().CreateObject("Body", parent);
    o.AddComponent<Rigidbody>().SetColliderEnabled(false);
    return o;
  };
  std::vector<GameObject*> objects;
  for (int i = 0; i < 50; ++i) objects.push_back(&engine.Instantiate(body, nullptr, {static_cast<float>(i), 0, 1}));
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i)
      if (i % 10 != 0) engine.Destroy(*objects[static_cast<size_t>(i)]);
    engine.Step(0.001);  // the destroys, no physics step
    for (int i = 0; i < 50; ++i)
      if (i % 10 != 0)
        objects[static_cast<size_t>(i)] = &engine.Instantiate(body, nullptr, {static_cast<float>(i), 0, 1});
    ASSERT_EQ(engine.physics().bodyCount(), 50u);
  }
  for (GameObject* o : objects) {
    // A joint takes hold where its first target is; the second pulls.
    auto* r = o->GetComponent<Rigidbody>();
    r->SetTarget({o->localPosition().x, 0});
    r->SetTarget({o->localPosition().x, 5});
  }
  engine.Advance(3.0, 0.02);
  for (GameObject* o : objects) EXPECT_NEAR(o->localPosition().y, 5.0f, 0.01f) << o->localPosition().x;
}

}  // namespace
}  // namespace brisolia
