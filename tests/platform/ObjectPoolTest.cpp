/*
 * Checks that an object made from a pooled template and then destroyed is handed out again by the
 * next Instantiate as the same memory with a new life, and that an object which cannot be put back
 * is built anew. The tests destroy an object, step a frame so that the destroy takes effect, and
 * instantiate again. Whether it was reused shows in `builds`, which only the template's build
 * function raises; the order of the hooks shows in the journal the components write to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ObjectPool.h"
#include "platform/Scheduler.h"
#include "platform/Sequence.h"
#include "platform/Tween.h"

using namespace brisolia;

namespace {

// Points at the fixture's log from SetUp to TearDown. The engine is a fixture member and so
// outlives TearDown: hooks that run while it is destroyed find null here, which is why OnDisable
// and OnDestroy check it.
std::vector<std::string>* journal = nullptr;

/// Records its hooks; `count` is its own state, which a reuse must put back.
class Piece : public Component {
 public:
  std::string tag;
  int count = 0;
  void Awake() override { journal->push_back(tag + ".Awake"); }
  void OnEnable() override { journal->push_back(tag + ".OnEnable"); }
  void Start() override { journal->push_back(tag + ".Start"); }
  void Update(float) override {
    ++count;
    journal->push_back(tag + ".Update");
  }
  void OnDisable() override {
    if (journal) journal->push_back(tag + ".OnDisable");
  }
  void OnDestroy() override {
    if (journal) journal->push_back(tag + ".OnDestroy");
  }
  // Waits far longer than the few frames the tests step, so once called it still holds this
  // component when the object is destroyed.
  Sequence Linger() { co_await Wait(10); }

 protected:
  // Returning true lets the object be kept. Plain does not override this, and one in the template
  // is enough for the object to be built anew.
  bool ResetForReuse() override {
    tag.clear();
    count = 0;
    return true;
  }
};

/// A component that cannot be reset.
class Plain : public Component {};

struct ObjectPoolTest : ::testing::Test {
  std::vector<std::string> log;
  Engine engine{EngineConfig{}};
  int builds = 0;
  void SetUp() override { journal = &log; }
  void TearDown() override { journal = nullptr; }

  Template PieceTemplate(const std::string& tag, bool withPlain = false) {
    auto build = [this, tag, withPlain](GameObject* parent) -> GameObject& {
      ++builds;
      auto& o = Engine::Current().CreateObject("Piece", parent);
      o.AddComponent<Piece>().tag = tag;
      if (withPlain) o.AddComponent<Plain>();
      return o;
    };
    // Runs when a kept object is taken up, after the reset cleared the tag and before Awake, which
    // already logs with it. It needs no null check: an object that lost its Piece is not kept.
    auto renew = [tag](GameObject& o) { o.GetComponent<Piece>()->tag = tag; };
    return ObjectPool::Pooled(build, renew);
  }
  void Frame() { engine.Step(1.0 / 60); }
};

TEST_F(ObjectPoolTest, AKeptObjectIsAnotherObjectToEveryRefTakenBefore) {
  auto tmpl = PieceTemplate("p");
  GameObject& first = engine.Instantiate(tmpl, nullptr);
  Piece* piece = first.GetComponent<Piece>();
  Ref<GameObject> oldObject = &first;
  Ref<Piece> oldPiece = piece;
  Ref<Component> oldAsComponent = oldPiece;
  int calls = 0;
  Invoke(
      0.5, [&calls] { ++calls; }, Ref<Object>(piece));
  // Both the call due at 0.5 and this tween of length 1 are still pending when the object is taken
  // up two frames later, at about 0.03. The Advance below passes both ends, so a survivor would
  // show as a call counted or an x other than 1.
  Tween::LocalMoveX(first, 5, 1);
  Frame();
  engine.Destroy(first);
  Frame();

  GameObject& second = engine.Instantiate(tmpl, nullptr, {1, 2, 3});
  ASSERT_EQ(&second, &first) << "the destroyed object was not kept";
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(second.exists());
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldPiece);
  EXPECT_FALSE(oldAsComponent);
  // The address is the same in both lives, so a Ref that compared pointers alone would match here.
  // One taken now from that very pointer is valid.
  EXPECT_FALSE(oldPiece.Is(piece));
  EXPECT_FALSE(oldPiece == Ref<Piece>(piece));
  EXPECT_TRUE(Ref<Piece>(piece));
  EXPECT_TRUE(Ref<Piece>(piece).Is(piece));
  // What the old life left running dies with it: the tween does not move the new one, nor does the call run.
  engine.Advance(1.0);
  EXPECT_EQ(second.localPosition().x, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(piece->tag, "p");
}

TEST_F(ObjectPoolTest, ATakenUpObjectLivesAsANewOne) {
  auto tmpl = PieceTemplate("a");
  auto other = PieceTemplate("b");
  GameObject& parent = engine.CreateObject("Parent");
  GameObject& a = engine.Instantiate(tmpl, &parent);
  engine.Instantiate(other, &parent);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                                           "a.Update", "b.Update"}));
  a.GetComponent<Piece>()->count = 7;
  engine.Destroy(a);
  Frame();
  log.clear();

  GameObject& again = engine.Instantiate(tmpl, &parent);
  ASSERT_EQ(&again, &a);
  Piece& piece = *again.GetComponent<Piece>();
  EXPECT_EQ(piece.count, 0);
  EXPECT_EQ(parent.children().back().get(), &again) << "last among its siblings, drawn above the older one";
  EXPECT_EQ(again.SiblingIndex(), 1);
  // Awake and OnEnable at once, Start on the next frame, and its updates after the older sibling's.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "b.Update", "a.Update"}));
  log.clear();
  engine.Destroy(again);
  Frame();
  // Destroyed before the frame, it gets no update in it, and its closing hooks come after the
  // other's update.
  EXPECT_EQ(log, (std::vector<std::string>{"b.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(ObjectPoolTest, AnObjectKeptBeforeItsFirstStartStartsOnceInItsNewLifeAndPlace) {
  auto tmpl = PieceTemplate("p");
  auto other = PieceTemplate("q");
  // Made and destroyed by a call the frame runs after its starts: kept while waiting for its start.
  Invoke(0, [&] { engine.Destroy(engine.Instantiate(tmpl, nullptr)); });
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
  log.clear();
  engine.Instantiate(other, nullptr);
  GameObject& again = engine.Instantiate(tmpl, nullptr);
  // One build for p inside the call and one for q; a third would mean p was built again.
  EXPECT_EQ(builds, 2) << "the destroyed object was not kept";
  Frame();
  // Its start comes after the one made before it, once.
  EXPECT_EQ(log, (std::vector<std::string>{"q.Awake", "q.OnEnable", "p.Awake", "p.OnEnable", "q.Start", "p.Start",
                                           "q.Update", "p.Update"}));
  EXPECT_TRUE(again.exists());
}

TEST_F(ObjectPoolTest, OnlyAnObjectLeftAsTheTemplateMadeItAndHeldByNoneIsKept) {
  struct Case {
    const char* what;
    bool plainInTemplate;
    void (*change)(GameObject&);
    bool kept;
  };
  const std::vector<Case> cases = {
      {"as made", false, [](GameObject&) {}, true},
      // Freed on the way into the pool, as with its object: the one taken up has only the template's.
      {"a component added since", false, [](GameObject& o) { o.AddComponent<Plain>(); }, true},
      {"a component added since and still held", false, [](GameObject& o) { o.AddComponent<Piece>().Linger(); }, false},
      {"a component of the template that cannot be reset", true, [](GameObject&) {}, false},
      {"a child", false, [](GameObject& o) { Engine::Current().CreateObject("child", &o); }, false},
      {"one of its components destroyed", false,
       [](GameObject& o) { Engine::Current().Destroy(*o.GetComponent<Piece>()); }, false},
      {"a sequence of it still running", false, [](GameObject& o) { o.GetComponent<Piece>()->Linger(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = builds;
    auto tmpl = PieceTemplate("k", c.plainInTemplate);
    GameObject& o = engine.Instantiate(tmpl, nullptr);
    const size_t components = o.components().size();
    c.change(o);
    // Lets the change settle first: a component destroyed by it is gone before the object itself
    // is destroyed.
    Frame();
    engine.Destroy(o);
    Frame();
    GameObject& again = engine.Instantiate(tmpl, nullptr);
    // The first Instantiate builds in either case, as this template is new and has nothing kept;
    // the second adds another build only if the object was not kept.
    EXPECT_EQ(builds - before, c.kept ? 1 : 2);
    if (c.kept) {
      EXPECT_EQ(&again, &o);  // (a freed one's memory may come back from the heap: builds tell)
    }
    EXPECT_EQ(again.components().size(), components);
    EXPECT_EQ(again.GetComponent<Plain>() != nullptr, c.plainInTemplate);
  }
}

TEST_F(ObjectPoolTest, WhatAPoolMadeUnderAFreedObjectIsKeptButNotUnderOneStillHeld) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "the parent is held by a sequence" : "the parent is freed");
    const int before = builds;
    auto tmpl = PieceTemplate("c");
    GameObject& parent = engine.CreateObject("parent");
    auto& keeper = parent.AddComponent<Piece>();
    GameObject& child = engine.Instantiate(tmpl, &parent);
    if (held) keeper.Linger();
    Frame();
    engine.Destroy(parent);
    Frame();
    GameObject& again = engine.Instantiate(tmpl, nullptr);
    // Only the parent is destroyed, and the child goes with it. Freed, the parent gives the child
    // back to its pool, so one build serves both; held by the sequence, it keeps the child and a
    // second is built.
    EXPECT_EQ(builds - before, held ? 2 : 1);
    if (held) {
      // Whoever holds the parent still finds its tree whole.
      ASSERT_EQ(parent.children().size(), 1u);
      EXPECT_EQ(parent.children()[0].get(), &child);
      EXPECT_NE(&again, &child);
    } else {
      EXPECT_EQ(&again, &child);
    }
  }
}

}  // namespace
