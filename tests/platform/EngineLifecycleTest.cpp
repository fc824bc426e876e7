#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <type_traits>

#include "platform/Animator.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
#include "platform/Scheduler.h"
#include "platform/Sequence.h"

using namespace brisolia;

namespace {

std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
 public:
  std::string tag;
  int fixedUpdates = 0;
  void Awake() override { journal->push_back(tag + ".Awake"); }
  void OnEnable() override { journal->push_back(tag + ".OnEnable"); }
  void Start() override { journal->push_back(tag + ".Start"); }
  void FixedUpdate() override {
    if (fixedUpdates++ == 0) journal->push_back(tag + ".FirstFixedUpdate");
  }
  void OnDisable() override {
    if (journal) journal->push_back(tag + ".OnDisable");
  }
  void OnDestroy() override {
    if (journal) journal->push_back(tag + ".OnDestroy");
  }
};

struct EngineTest : ::testing::Test {
  std::vector<std::string> log;
  Engine engine{EngineConfig{}};
  void SetUp() override { journal = &log; }
  void TearDown() override { journal = nullptr; }
};

Template RecorderTemplate(std::string tag, std::vector<std::string>& seen) {
  return [tag, &seen](GameObject* parent) -> GameObject& {
    auto& o = Engine::Current().CreateObject(tag, parent);
    o.AddComponent<Recorder>().tag = tag;  // fields set before Awake, as a template does
    seen.push_back("built " + tag);
    return o;
  };
}

}  // namespace

TEST_F(EngineTest, AwakeAndEnableRunDuringInstantiateStartOnTheNextFrameBeforeFixedUpdate) {
  auto& o = engine.Instantiate(RecorderTemplate("a", log), nullptr);
  log.push_back("returned");
  EXPECT_EQ(log, (std::vector<std::string>{"built a", "a.Awake", "a.OnEnable", "returned"}));
  log.clear();
  engine.Step(1.0 / 60);  // no fixed step is due yet at 1/60 s, but Start runs
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start"}));
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FirstFixedUpdate"}));
  engine.Destroy(o);
  EXPECT_FALSE(o.exists());
  EXPECT_EQ(log.size(), 2u);  // destruction is deferred to the end of the frame
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FirstFixedUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineTest, ComponentOnAnInactiveObjectWakesWhenActivated) {
  auto& o = engine.CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Recorder>().tag = "r";
  EXPECT_TRUE(log.empty());
  o.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  o.SetActive(false);
  EXPECT_EQ(log.back(), "r.OnDisable");
}

TEST_F(EngineTest, FixedUpdatesRunAtFiftyHertzOverMixedFrameTimes) {
  auto& o = engine.CreateObject("o");
  auto& r = o.AddComponent<Recorder>();
  // One second of uneven frames, plus a stall longer than the cap.
  const double frames[] = {0.016, 0.017, 0.033, 0.005, 0.1, 0.0167, 0.25, 0.03, 0.0333, 0.499};
  double total = 0;
  for (double f : frames) {
    engine.Step(f);
    total += f;
  }
  ASSERT_NEAR(total, 1.0, 1e-9);
  // 50 steps a second, but a frame runs at most 5 (0.1 s) and a stall drops its lag:
  // the 0.25 s and the 0.499 s frames give 5 steps each and nothing is carried over.
  EXPECT_EQ(r.fixedUpdates, 22);
  EXPECT_NEAR(engine.fixedTime(), 0.02 * r.fixedUpdates, 1e-9);
}

TEST_F(EngineTest, FixedUpdatesAtSixtyFramesASecondCountExactly) {
  auto& r = engine.CreateObject("o").AddComponent<Recorder>();
  engine.Advance(2.0);
  EXPECT_EQ(engine.frameCount(), 120u);
  EXPECT_EQ(r.fixedUpdates, 100);
}

namespace {

struct Holder : Component {
  std::vector<double>* wakes = nullptr;
  int afterDestroyTouches = 0;
  Sequence WaitTwice(double seconds, std::vector<double>& out) {
    co_await Wait(seconds);
    out.push_back(engine().time());
    co_await Wait(seconds);
    out.push_back(engine().time());
  }
  Sequence TouchAfter(double seconds) {
    co_await Wait(seconds);
    // The object is gone; the component's own memory is still valid.
    ++afterDestroyTouches;
    if (!gameObject().exists()) ++afterDestroyTouches;
  }
};

}  // namespace

TEST_F(EngineTest, SequenceResumesOnTheFirstFrameAtOrAfterItsPause) {
  auto& h = engine.CreateObject("h").AddComponent<Holder>();
  std::vector<double> wakes;
  h.WaitTwice(0.12, wakes);
  engine.Advance(0.1);
  EXPECT_TRUE(wakes.empty());
  engine.Advance(0.1);
  ASSERT_EQ(wakes.size(), 1u);
  EXPECT_NEAR(wakes[0], 8.0 / 60, 1e-9);  // frame 8 at 0.1333 s is the first at or after 0.12
}

TEST_F(EngineTest, TwoSequencesOverlapWithoutCancellingEachOther) {
  auto& h = engine.CreateObject("h").AddComponent<Holder>();
  std::vector<double> a, b;
  h.WaitTwice(0.3, a);
  engine.Advance(0.1);
  h.WaitTwice(0.3, b);
  engine.Advance(1.0);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(a[0], 0.3, 1e-6);
  EXPECT_NEAR(a[1], 0.6, 1e-6);
  EXPECT_NEAR(b[0], 0.4, 1e-6);
  EXPECT_NEAR(b[1], 0.7, 1e-6);
}

TEST_F(EngineTest, SequenceWhoseObjectWasDestroyedRunsOnSafely) {
  auto& o = engine.CreateObject("h");
  auto& h = o.AddComponent<Holder>();
  Ref<Holder> ref(&h);
  auto* raw = &h;
  h.TouchAfter(0.2);
  engine.Destroy(o);
  engine.Advance(0.5);  // ASan would report a use after free here
  EXPECT_FALSE(ref);
  (void)raw;
  EXPECT_EQ(engine.scheduler().pendingCount(), 0u);
}

TEST_F(EngineTest, InvokeSkipsCallsWhoseOwnerIsGone) {
  auto& o = engine.CreateObject("o");
  int calls = 0;
  Invoke(
      0.1, [&] { ++calls; }, Ref<Object>(&o));
  Invoke(0.1, [&] { calls += 10; });
  engine.Destroy(o);
  engine.Advance(0.2);
  EXPECT_EQ(calls, 10);
}

TEST_F(EngineTest, RefReadsNullFromTheMomentOfDestroy) {
  auto& parent = engine.CreateObject("p");
  auto& child = engine.CreateObject("c", &parent);
  Ref<GameObject> ref(&child);
  engine.Destroy(parent);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(parent.children().empty() || !parent.children()[0]->exists());
  engine.Step(0.016);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(engine.roots().empty());
}

TEST_F(EngineTest, ChildWorldPositionFollowsParentAndScale) {
  auto& parent = engine.CreateObject("p");
  parent.SetLocalPosition({10, 5, 1});
  parent.localScale = {2, 2, 1};
  auto& child = engine.CreateObject("c", &parent);
  child.SetLocalPosition({1, 1, 0});
  EXPECT_EQ(child.position(), (Vec3{12, 7, 1}));
  child.SetPosition({0, 0, 1});
  EXPECT_EQ(child.localPosition(), (Vec3{-5, -2.5f, 0}));
  child.SetParent(nullptr);
  EXPECT_EQ(child.position(), (Vec3{0, 0, 1}));
}

TEST_F(EngineTest, PendingResultResumesTheWaitingSequenceOnTheMainThread) {
  struct Waiter : Component {
    std::string got;
    Sequence WaitFor(Pending<std::string> p) {
      auto r = co_await p;
      got = r.ok() ? *r.value : "error: " + r.error;
    }
  };
  auto& w = engine.CreateObject("w").AddComponent<Waiter>();
  Pending<std::string> pending;
  w.WaitFor(pending);
  pending.Complete("42");
  pending.Complete("late");  // ignored
  EXPECT_EQ(w.got, "");      // resumed by the frame, never inside Complete
  engine.Step(0.016);
  EXPECT_EQ(w.got, "42");
}

namespace {

struct Scoped : Component {
  std::vector<std::string> steps;
  Sequence Run(Scope::Token scope, std::string tag) {
    co_await InScope(scope);
    steps.push_back(tag + " began");
    co_await Wait(0.3);
    steps.push_back(tag + " resumed");
    co_await Wait(0.3);
    steps.push_back(tag + " ended");
  }
};

}  // namespace

TEST_F(EngineTest, ASequenceOrCallOfAnEndedScopeStopsAtItsNextResume) {
  auto& s = engine.CreateObject("s").AddComponent<Scoped>();
  Scope attempt;
  attempt.Begin();
  s.Run(attempt.token(), "first");
  int calls = 0;
  Invoke(
      0.5, [&] { ++calls; }, {}, attempt.token());
  auto bound = attempt.Bind([&] { calls += 10; });
  engine.Advance(0.4);
  attempt.Begin();  // a new attempt: the first one's pending steps are dropped
  s.Run(attempt.token(), "second");
  s.Run({}, "unscoped");
  engine.Advance(1.0);
  bound();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(s.steps,
            (std::vector<std::string>{"first began", "first resumed", "second began", "unscoped began",
                                      "second resumed", "unscoped resumed", "second ended", "unscoped ended"}));
  EXPECT_EQ(engine.scheduler().pendingCount(), 0u);

  attempt.End();
  s.steps.clear();
  s.Run(attempt.token(), "late");  // joined nothing open: it runs its first steps only
  engine.Advance(1.0);
  EXPECT_EQ(s.steps, (std::vector<std::string>{"late began"}));
  EXPECT_EQ(engine.scheduler().pendingCount(), 0u);
}

// Probes against the sanitizer build: each of these once left a freed component in the update
// registry, or a component that never woke.
TEST_F(EngineTest, AComponentAddedToAnObjectDestroyedThisFrameNeverRuns) {
  auto& o = engine.CreateObject("o");
  engine.Destroy(o);
  auto& late = o.AddComponent<Recorder>();
  EXPECT_FALSE(late.exists());
  engine.Advance(0.1);  // the freed component must not be updated (ASan: heap-use-after-free)
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, AChildCreatedUnderAParentDestroyedThisFrameIsGoneAtOnce) {
  auto& parent = engine.CreateObject("p");
  engine.Destroy(parent);
  auto& child = engine.CreateObject("c", &parent);
  EXPECT_FALSE(child.exists());
  EXPECT_FALSE(Ref<GameObject>(&child));
  child.AddComponent<Recorder>().tag = "c";
  engine.Advance(0.1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(engine.roots().empty());
}

namespace {
struct Remover : Component {
  Ref<GameObject> victim;
  void Awake() override {
    if (auto* v = victim.get()) engine().Destroy(*v);
  }
};
}  // namespace

TEST_F(EngineTest, AnAwakeThatDestroysAnEarlierSiblingDoesNotSkipTheNextOne) {
  engine.Instantiate(
      [](GameObject* parent) -> GameObject& {
        auto& e = Engine::Current();
        auto& root = e.CreateObject("root", parent);
        auto& first = e.CreateObject("first", &root);
        first.AddComponent<Recorder>().tag = "first";
        e.CreateObject("second", &root).AddComponent<Remover>().victim = &first;
        e.CreateObject("third", &root).AddComponent<Recorder>().tag = "third";
        return root;
      },
      nullptr);
  engine.Advance(0.05);
  EXPECT_EQ(log,
            (std::vector<std::string>{"first.Awake", "first.OnEnable", "third.Awake", "third.OnEnable", "third.Start",
                                      "first.OnDisable", "first.OnDestroy", "third.FirstFixedUpdate"}));
}

TEST(PhysicsWorldTest, TheWorldCannotBeCopied) {
  // A copy would share the Box2D world and free it twice.
  EXPECT_FALSE(std::is_copy_constructible_v<PhysicsWorld>);
  EXPECT_FALSE(std::is_copy_assignable_v<PhysicsWorld>);
}

namespace {
struct Ticker : Component {
  std::string tag;
  void Update(float) override { journal->push_back(tag); }
};
}  // namespace

// The frame loops keep only started components that tick, in a list of their own: the order
// of updates must still be the order of creation, whenever each one started, through
// destruction and the list's compaction.
TEST_F(EngineTest, UpdatesRunInCreationOrderWhateverOrderTheyStartedIn) {
  auto& late = engine.CreateObject("late");
  late.SetActive(false);
  late.AddComponent<Ticker>().tag = "late";
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 100; ++i) {
    auto& o = engine.CreateObject("t" + std::to_string(i));
    o.AddComponent<Ticker>().tag = "t" + std::to_string(i);
    o.AddComponent<Recorder>().tag = "quiet";  // no Update of its own: it leaves the list
    crowd.push_back(&o);
  }
  engine.Step(1.0 / 60);  // starts
  for (int i = 0; i < 100; ++i)
    if (i != 50 && i != 99) engine.Destroy(*crowd[i]);  // most of the list goes: it is compacted
  engine.Step(1.0 / 60);
  late.SetActive(true);  // started after the others, created before them
  engine.Step(1.0 / 60);
  log.clear();
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "t50", "t99"}));
}

namespace {
// Idle until woken; wakes others from its own Update.
struct Sleeper : Component {
  std::string tag;
  std::vector<Sleeper*> wakes;
  bool sleepAfter = false;
  void Wake() { SetIdle(false); }
  void Rest() { SetIdle(true); }
  void Update(float) override {
    journal->push_back(tag);
    for (auto* w : wakes) w->Wake();
    wakes.clear();
    if (sleepAfter) SetIdle(true);
  }
};
}  // namespace

// An idle component leaves the frame loops' list; woken, it comes back in its place: one woken
// by an earlier component runs in the same pass, one woken by a later one in the next frame, as
// when it had stayed in the list all along. Also after the list's compaction moved it.
TEST_F(EngineTest, AComponentWokenFromIdleRunsInCreationOrderFromThePassItWouldHave) {
  std::vector<Sleeper*> s;
  for (const char* tag : {"a", "b", "c", "d"}) {
    auto& sleeper = engine.CreateObject(tag).AddComponent<Sleeper>();
    sleeper.tag = tag;
    s.push_back(&sleeper);
  }
  std::vector<GameObject*> filler;  // enough to be compacted away
  for (int i = 0; i < 100; ++i) filler.push_back(&engine.CreateObject("f").AddComponent<Ticker>().gameObject());
  for (auto* f : filler) f->GetComponent<Ticker>()->tag = "f";
  engine.Step(1.0 / 60);  // starts
  s[0]->Rest();
  s[2]->Rest();
  s[3]->Rest();
  s[1]->wakes = {s[0], s[2]};  // a behind b: next frame; c ahead of b: this pass
  s[1]->sleepAfter = true;
  for (auto* f : filler) engine.Destroy(*f);
  log.clear();
  engine.Step(1.0 / 60);  // the list is compacted at the end of this frame
  std::erase(log, "f");
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
  log.clear();
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  log.clear();
  s[2]->sleepAfter = true;
  s[2]->wakes = {s[3], s[1]};  // idle through the compaction, both
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
  log.clear();
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(EngineTest, ParticlesSeenOnlyAtTheEndAreWhereParticlesSeenEveryFrameAre) {
  auto burst = [&](float x) -> ParticleSystem& {
    auto& ps = engine.CreateObject("burst").AddComponent<ParticleSystem>();
    ps.gameObject().SetLocalPosition({x, 2, 0});
    ps.count = 12;
    ps.Play();
    return ps;
  };
  ParticleSystem& watched = burst(1.f);
  ParticleSystem& unwatched = burst(1.f);
  // A burst is made as things stood at Play, whenever it is first looked at.
  unwatched.maxSpeed = 99;
  unwatched.gameObject().SetLocalPosition({5, 5, 0});
  size_t seen = 0;
  for (int frame = 0; frame < 30; ++frame) {
    engine.Step(frame % 3 ? 1.0 / 60 : 1.0 / 45);
    seen = watched.particles().size();
    EXPECT_EQ(watched.isPlaying(), unwatched.isPlaying()) << frame;
  }
  ASSERT_GT(seen, 0u);   // some still fly
  ASSERT_LT(seen, 12u);  // some are gone
  const auto& a = watched.particles();
  const auto& b = unwatched.particles();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(a[i].position == b[i].position && a[i].velocity == b[i].velocity && a[i].age == b[i].age &&
                a[i].size == b[i].size && a[i].rotation == b[i].rotation)
        << i;
  }
  engine.Advance(1.0);
  EXPECT_TRUE(unwatched.isStopped());
  EXPECT_TRUE(unwatched.particles().empty());
}

namespace {
struct Tally {
  int value = 0;
};
struct OtherTally {
  int value = 0;
};
}  // namespace

// Each engine has its own stores, made on first use and the same one at every later ask.
TEST_F(EngineTest, EachEngineMakesItsOwnStoreOnceAndKeepsIt) {
  Tally& first = engine.Context<Tally>();
  first.value = 3;
  EXPECT_EQ(&engine.Context<Tally>(), &first);
  EXPECT_NE(static_cast<void*>(&engine.Context<OtherTally>()), static_cast<void*>(&first));
  EXPECT_EQ(engine.Context<OtherTally>().value, 0);
  {
    Engine other{EngineConfig{}};
    EXPECT_FALSE(other.HasContext<Tally>());
    EXPECT_EQ(other.Context<Tally>().value, 0);
    EXPECT_NE(&other.Context<Tally>(), &first);
    other.Context<Tally>().value = 5;
  }
  EXPECT_EQ(engine.Context<Tally>().value, 3);
  EXPECT_EQ(engine.Context<OtherTally>().value, 0);
  Engine later{EngineConfig{}};
  EXPECT_EQ(later.Context<Tally>().value, 0);
}

namespace {
// Switches bursts off and on from its Update, at chosen frames: made before the bursts it runs
// ahead of them in the update pass, made after them behind them.
class BurstSwitch : public Component {
 public:
  std::vector<ParticleSystem*> bursts;
  int offAt = -1, onAt = -1, frame = 0;
  bool byObject = false;  // the object goes inactive instead of the component being disabled
  void Update(float) override {
    ++frame;
    if (frame == offAt || frame == onAt)
      for (auto* b : bursts) {
        if (byObject) b->gameObject().SetActive(frame == onAt);
        else b->SetEnabled(frame == onAt);
      }
  }
};

bool SameBursts(const ParticleSystem& a, const ParticleSystem& b) {
  if (a.isPlaying() != b.isPlaying() || a.isStopped() != b.isStopped()) return false;
  const auto &pa = a.particles(), &pb = b.particles();
  if (pa.size() != pb.size()) return false;
  for (size_t i = 0; i < pa.size(); ++i)
    if (!(pa[i].position == pb[i].position && pa[i].velocity == pb[i].velocity && pa[i].age == pb[i].age &&
          pa[i].size == pb[i].size && pa[i].rotation == pb[i].rotation))
      return false;
  return true;
}
}  // namespace

// A burst in flight is not stepped: it works its age out from the frames that went by when it is
// looked at. Whenever and however often that is, it shows what a burst stepped every frame shows.
TEST_F(EngineTest, ABurstAgedFromTheFrameLogIsAtEveryLookWhereABurstSteppedEveryFrameIs) {
  struct Case {
    const char* name;
    bool switchFirst;  // the switch runs ahead of the bursts in the update pass
    bool byObject;
    int offAt, onAt;   // frames the switch turns them off and on (-1: never)
    int betweenOffAt;  // the test turns them off between frames here, on two frames later
    int replayAt;      // played again in flight
    int lookEvery;     // 0: looked at only at the end
    float life;
    int frames;
  };
  const Case cases[] = {
      {"looked at every frame", true, false, -1, -1, -1, -1, 1, 0.6f, 50},
      {"looked at only at the end", true, false, -1, -1, -1, -1, 0, 0.6f, 25},
      {"looked at now and then", true, false, -1, -1, -1, -1, 7, 0.6f, 50},
      {"disabled in flight by an update ahead of it", true, false, 5, 9, -1, -1, 3, 0.6f, 50},
      {"disabled in flight by an update behind it", false, false, 5, 9, -1, -1, 3, 0.6f, 50},
      {"its object deactivated ahead of it, never again active", true, true, 6, -1, -1, -1, 0, 0.6f, 30},
      {"its object deactivated behind it", false, true, 6, 8, -1, -1, 0, 0.6f, 50},
      {"disabled between frames", true, false, -1, -1, 4, -1, 2, 0.6f, 50},
      {"played again in flight", true, false, -1, -1, -1, 10, 4, 0.6f, 60},
      {"a long flight over frames of changing length (the log is cut back)", true, false, -1, -1, -1, -1, 0, 9.f, 420},
      {"the same, looked at now and then", false, false, -1, -1, -1, -1, 97, 9.f, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineConfig{}};
    auto makeSwitch = [&] { return &e.CreateObject("switch").AddComponent<BurstSwitch>(); };
    BurstSwitch* sw = c.switchFirst ? makeSwitch() : nullptr;
    auto burst = [&](bool fromLog) -> ParticleSystem& {
      auto& ps = e.CreateObject(fromLog ? "aged" : "stepped").AddComponent<ParticleSystem>();
      ps.gameObject().SetLocalPosition({1, 2, 0});
      ps.ageFromFrameLog = fromLog;
      ps.minLife = c.life / 2;
      ps.maxLife = c.life;
      return ps;
    };
    ParticleSystem& aged = burst(true);
    ParticleSystem& stepped = burst(false);
    if (!sw) sw = makeSwitch();
    sw->bursts = {&aged, &stepped};
    sw->offAt = c.offAt;
    sw->onAt = c.onAt;
    sw->byObject = c.byObject;
    e.Step(1.0 / 60);  // started
    aged.Play();
    stepped.Play();
    for (int frame = 1; frame <= c.frames; ++frame) {
      // Every frame its own length now and then, so that the log has an entry per frame.
      e.Step(c.frames > 100 ? 1.0 / 60 + frame % 7 * 1e-4 : (frame % 3 ? 1.0 / 60 : 1.0 / 45));
      if (c.betweenOffAt > 0 && (frame == c.betweenOffAt || frame == c.betweenOffAt + 2))
        for (auto* b : {&aged, &stepped}) b->SetEnabled(frame != c.betweenOffAt);
      if (frame == c.replayAt)
        for (auto* b : {&aged, &stepped}) b->Play();
      if (c.lookEvery && frame % c.lookEvery == 0) {
        EXPECT_TRUE(SameBursts(aged, stepped)) << "frame " << frame;
      }
    }
    EXPECT_TRUE(SameBursts(aged, stepped));
  }
}

// Frames of one length, a burst looked at now and then (long or short, earlier or later, before and
// after the length changes): each burst ends on the frame a stepped one does.
TEST_F(EngineTest, BurstsAgedAtEvenFramesEndOnTheFrameSteppedOnesDo) {
  struct Case {
    const char* name;
    int lookEvery;  // 0: only at the end
    int changeAt;   // the frames are 1/50 s from here on; -1: never
  };
  const Case cases[] = {
      {"looked at every frame", 1, -1},
      {"looked at now and then", 5, -1},
      {"looked at only at the end", 0, -1},
      {"the frame length changes in flight", 3, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineConfig{}};
    std::vector<std::pair<ParticleSystem*, ParticleSystem*>> pairs;
    e.Step(1.0 / 60);
    for (int frame = 1; frame <= 130; ++frame) {
      // A new pair now and then, a long one first and shorter ones after it.
      if (frame % 15 == 1 && frame < 80) {
        const float life = 1.2f - 0.15f * static_cast<float>(pairs.size());
        ParticleSystem* two[2];
        for (int i = 0; i < 2; ++i) {
          auto& ps = e.CreateObject("burst").AddComponent<ParticleSystem>();
          ps.gameObject().SetLocalPosition({static_cast<float>(frame), 2, 0});
          ps.ageFromFrameLog = i == 0;
          ps.minLife = life / 2;
          ps.maxLife = life;
          two[i] = &ps;
        }
        e.Step(1.0 / 60);  // started
        for (auto* ps : two) ps->Play();
        pairs.emplace_back(two[0], two[1]);
      }
      e.Step(c.changeAt >= 0 && frame >= c.changeAt ? 1.0 / 50 : 1.0 / 60);
      if (c.lookEvery && frame % c.lookEvery == 0) {
        for (auto& [aged, stepped] : pairs) EXPECT_TRUE(SameBursts(*aged, *stepped)) << "frame " << frame;
      }
    }
    for (auto& [aged, stepped] : pairs) {
      EXPECT_TRUE(SameBursts(*aged, *stepped));
      EXPECT_TRUE(aged->isStopped());
    }
  }
}

// Asked only whether it is over, a burst answers from the clock while it is surely short of its
// end: on every frame, for frames of any length, it says what a burst stepped every frame says.
TEST_F(EngineTest, ABurstAskedWhetherItIsOverAnswersAsASteppedOneOnEveryFrame) {
  for (double frame : {1.0 / 60, 1.0 / 7, 1e-4, 1.0 / 60 + 3e-7}) {
    SCOPED_TRACE(::testing::Message() << "frames of " << frame << " s");
    Engine e{EngineConfig{}};
    ParticleSystem* two[2];
    for (int i = 0; i < 2; ++i) {
      auto& ps = e.CreateObject("burst").AddComponent<ParticleSystem>();
      ps.ageFromFrameLog = i == 0;
      ps.minLife = ps.maxLife = 0.05f;
      two[i] = &ps;
    }
    e.Step(frame);
    for (auto* ps : two) ps->Play();
    for (int n = 0; n < 2000 && two[1]->isPlaying(); ++n) {
      e.Step(frame);
      ASSERT_EQ(two[0]->isStopped(), two[1]->isStopped()) << "frame " << n;
      ASSERT_EQ(two[0]->isPlaying(), two[1]->isPlaying()) << "frame " << n;
    }
    EXPECT_TRUE(two[0]->isStopped());
  }
}

TEST_F(EngineTest, ABurstAgedFromTheFrameLogKeepsFramesFromBeingSkippedUntilItsEnd) {
  auto& burst = engine.CreateObject("burst").AddComponent<ParticleSystem>();
  engine.Step(1.0 / 60);
  burst.Play();
  int frames = 0;
  while (burst.isPlaying() && frames < 200) {
    EXPECT_LE(engine.QuietUntil(), engine.time());
    EXPECT_EQ(engine.SkipQuietFrames(engine.time() + 1), 0);
    engine.Step(1.0 / 60);
    ++frames;
  }
  ASSERT_TRUE(burst.isStopped());
  EXPECT_GT(frames, 10);
  EXPECT_GT(engine.QuietUntil(), engine.time());
}

// Whether any body is awake is asked every frame the clock might jump: springs anywhere in their
// lanes (the last group part full) and bodies Box2D solves each hold the clock while awake, as
// does posted work; a removed spring leaves no awake lane behind.
TEST_F(EngineTest, TheClockJumpsOnlyWhileEveryBodySleepsAndNothingIsPosted) {
  constexpr int kSprings = 19;  // two groups of lanes and part of a third
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < kSprings; ++i) {
    auto& o = engine.Instantiate(
        [](GameObject* parent) -> GameObject& {
          auto& spring = Engine::Current().CreateObject("spring", parent);
          spring.AddComponent<Rigidbody>().SetColliderEnabled(false);
          return spring;
        },
        nullptr, {2.f * static_cast<float>(i), 0, 0});
    bodies.push_back(o.GetComponent<Rigidbody>());
  }
  bodies.push_back(&engine.CreateObject("boxed").AddComponent<Rigidbody>());  // its collider on: Box2D's
  const auto quiet = [&] { return engine.QuietUntil() > engine.time(); };
  const auto settle = [&] {
    for (int i = 0; i < 900 && !quiet(); ++i) engine.Step(1.0 / 60);
    return quiet();
  };
  ASSERT_TRUE(settle());
  for (size_t i = 0; i < bodies.size(); ++i) {
    bodies[i]->SetTarget({2.f * static_cast<float>(i), 1});
    EXPECT_FALSE(quiet()) << "body " << i << " woken";
    EXPECT_EQ(engine.SkipQuietFrames(engine.time() + 1), 0) << "body " << i << " woken";
    ASSERT_TRUE(settle()) << "body " << i;
  }
  engine.Post([] {});
  EXPECT_FALSE(quiet());
  engine.Step(1.0 / 60);
  EXPECT_TRUE(quiet());
  // Awake when destroyed: the last slot (asleep) moves into a middle one's place, and the last's
  // own lane is left empty.
  for (int slot : {4, kSprings - 2}) {
    bodies[static_cast<size_t>(slot)]->SetTarget({0, 3});
    engine.Destroy(bodies[static_cast<size_t>(slot)]->gameObject());
    engine.Step(1.0 / 60);
    EXPECT_TRUE(quiet()) << "slot " << slot << " destroyed awake";
  }
}

// The scheduler runs what is due a hair early (rounding of the frames' sums): a jump over quiet
// frames must stop at the frame that runs it, not the one after.
TEST_F(EngineTest, AJumpStopsAtTheFrameThatRunsADueCallEvenAHairEarly) {
  constexpr double kFrame = 1.0 / 60;
  for (double offset : {-5e-10, 0.0, 5e-10, 2e-9}) {
    SCOPED_TRACE(::testing::Message() << "due " << offset << " s after the 30th frame's clock");
    long ranAt[2] = {-1, -1};
    for (int skip = 0; skip < 2; ++skip) {
      Engine e{EngineConfig{}};
      double clock = e.time();
      for (int i = 0; i < 30; ++i) clock += kFrame;
      e.scheduler().Call(clock + offset, [&, skip] { ranAt[skip] = static_cast<long>(e.frameCount()); });
      while (ranAt[skip] < 0 && e.frameCount() < 60) {
        if (skip) e.SkipQuietFrames(e.time() + 10, kFrame);
        e.Step(kFrame);
      }
    }
    EXPECT_EQ(ranAt[1], ranAt[0]);
    EXPECT_EQ(ranAt[0], offset < 1e-9 ? 30 : 31);
  }
}

// A clip whose pose is a function of time alone is applied only when a picture is built (and at
// its end); whoever looks sees what a clip applied every frame shows, to the bit.
TEST_F(EngineTest, APosesOnlyClipShowsAtEveryPictureWhatAClipAppliedEveryFrameShows) {
  auto pose = [](GameObject& o, float t) {
    o.localScale = {1 + 0.5f * t * t, 1 - t / 3, 1};
    o.SetLocalPosition({2 * t, o.localPosition().y, o.localPosition().z});
  };
  auto animated = [&](bool posesOnly) -> Animator& {
    auto clips = std::make_shared<Animator::ClipSet>();
    (*clips)["Pop"] = AnimationClip{0.25f, pose, posesOnly};
    auto& a = engine.CreateObject(posesOnly ? "lazy" : "eager").AddComponent<Animator>();
    a.clips = clips;
    return a;
  };
  Animator& eager = animated(false);
  Animator& lazy = animated(true);
  engine.Step(1.0 / 60);  // started
  auto same = [&] {
    const GameObject &a = eager.gameObject(), &b = lazy.gameObject();
    return a.localScale == b.localScale && a.localPosition() == b.localPosition();
  };
  DrawList picture;
  // Pictures at some frames only, the clip played twice (the second from inside the first).
  const std::vector<int> pictures = {0, 1, 5, 6, 9, 14, 17, 20};
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 0 || frame == 8) {
      eager.Play("Pop");
      lazy.Play("Pop");
      EXPECT_TRUE(same()) << frame;  // the first pose at once
    }
    engine.Step(frame % 3 ? 1.0 / 60 : 1.0 / 45);
    if (std::find(pictures.begin(), pictures.end(), frame) == pictures.end()) continue;
    engine.BuildDrawList(picture);
    EXPECT_TRUE(same()) << frame;
  }
  EXPECT_FALSE(lazy.playing());
  EXPECT_TRUE(same());  // the end pose without a picture
  EXPECT_EQ(lazy.gameObject().localPosition().x, 2.f);
}

// The playing clip's name outlives a change of the clip set, and is gone with the clip's end;
// playing the same clip again starts it over.
TEST_F(EngineTest, AnAnimatorNamesItsClipUntilItEndsWhateverSetItCameFrom) {
  auto clips = std::make_shared<Animator::ClipSet>();
  (*clips)["Pop"] = AnimationClip{0.1f, [](GameObject& o, float t) {
                                    o.SetLocalPosition({t, o.localPosition().y, o.localPosition().z});
                                  }};
  auto& a = engine.CreateObject("popping").AddComponent<Animator>();
  a.clips = clips;
  engine.Step(1.0 / 60);
  a.Play(std::string("Pop"));
  EXPECT_EQ(a.current(), "Pop");
  // Another set from here on: the playing clip (and its name) are kept, the old set let go.
  a.clips = std::make_shared<Animator::ClipSet>(Animator::ClipSet{{"Spin", AnimationClip{}}});
  clips.reset();
  engine.Step(1.0 / 60);
  EXPECT_EQ(a.current(), "Pop");
  EXPECT_TRUE(a.playing());
  for (int i = 0; i < 6; ++i) engine.Step(1.0 / 60);
  EXPECT_FALSE(a.playing());
  EXPECT_EQ(a.current(), "");
  EXPECT_EQ(a.gameObject().localPosition().x, 1.f);
  a.Play("Spin");
  EXPECT_EQ(a.current(), "Spin");
  a.Play("Spin");
  engine.Step(1.0 / 60);
  EXPECT_TRUE(a.playing());
}

namespace {
// Runs what is due at a frame from its Update: something in the pass ahead of, or behind, others.
class Poke : public Component {
 public:
  std::vector<std::pair<unsigned long long, std::function<void()>>> acts;

 protected:
  void Update(float) override {
    for (auto& [frame, act] : acts)
      if (frame == engine().frameCount()) act();
  }
};
}  // namespace

// A poses-only clip may sleep between its start and its end, out of the frame loops while frames
// keep their length: it still plays exactly as long as a clip applied every frame, frame by frame,
// and every picture shows the same pose, whatever befalls it on the way.
TEST_F(EngineTest, ASleepingClipEndsOnTheFrameAndShowsWhatAClipAppliedEveryFrameShows) {
  enum class Act { Play, Disable, Enable, Deactivate, Activate };
  enum class From { Between, Ahead, Behind };  // between frames, or inside the pass before or after them
  struct Event {
    int frame;
    Act act;
    From from = From::Between;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<int> pictures;  // after these frames
    int longFrame = -1;         // this one lasts 1/45 s, the others 1/60 s
    bool unstarted = false;     // made right before the first play: not started yet
  } cases[] = {
      {"frames alike, no picture", {{0, Act::Play}}, {}},
      {"frames alike, pictures now and then", {{0, Act::Play}}, {0, 3, 4, 9, 13, 14}},
      {"a longer frame on the way", {{0, Act::Play}}, {2, 7}, 5},
      {"played again on the way", {{0, Act::Play}, {6, Act::Play}}, {3, 8}},
      {"played inside the pass, ahead of it", {{2, Act::Play, From::Ahead}}, {6}},
      {"played inside the pass, behind it", {{2, Act::Play, From::Behind}}, {6}},
      {"disabled a while", {{0, Act::Play}, {4, Act::Disable}, {9, Act::Enable}}, {3, 6, 10}},
      {"disabled ahead of it, enabled behind it",
       {{0, Act::Play}, {4, Act::Disable, From::Ahead}, {7, Act::Enable, From::Behind}},
       {5, 8}},
      {"its object inactive a while",
       {{1, Act::Play}, {5, Act::Deactivate, From::Behind}, {8, Act::Activate}},
       {6, 12}},
      {"not started when played", {{0, Act::Play}}, {4}, -1, true},
  };
  auto pose = [](GameObject& o, float t) {
    o.localScale = {1 + 0.5f * t * t, 1 - t / 3, 1};
    o.SetLocalPosition({2 * t, o.localPosition().y, o.localPosition().z});
  };
  auto clipSet = [&](bool posesOnly) {
    auto clips = std::make_shared<Animator::ClipSet>();
    (*clips)["Pop"] = AnimationClip{0.25f, pose, posesOnly};
    return clips;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e{EngineConfig{}};
    auto& ahead = e.CreateObject("ahead").AddComponent<Poke>();
    Animator* eager = nullptr;
    Animator* lazy = nullptr;
    auto make = [&] {
      eager = &e.CreateObject("eager").AddComponent<Animator>();
      eager->clips = clipSet(false);
      lazy = &e.CreateObject("lazy").AddComponent<Animator>();
      lazy->clips = clipSet(true);
    };
    if (!c.unstarted) make();
    auto& behind = e.CreateObject("behind").AddComponent<Poke>();
    e.Step(1.0 / 60);
    auto act = [&](Act a) {
      for (Animator* an : {eager, lazy}) switch (a) {
          case Act::Play: an->Play("Pop"); break;
          case Act::Disable: an->SetEnabled(false); break;
          case Act::Enable: an->SetEnabled(true); break;
          case Act::Deactivate: an->gameObject().SetActive(false); break;
          case Act::Activate: an->gameObject().SetActive(true); break;
        }
    };
    const auto base = e.frameCount();
    for (const Event& ev : c.events)
      if (ev.from != From::Between)
        (ev.from == From::Ahead ? ahead : behind).acts.emplace_back(base + ev.frame + 1, [&act, ev] { act(ev.act); });
    auto same = [&] {
      const GameObject &a = eager->gameObject(), &b = lazy->gameObject();
      return a.localScale == b.localScale && a.localPosition() == b.localPosition();
    };
    DrawList picture;
    for (int frame = 0; frame < 40; ++frame) {
      if (c.unstarted && frame == 0) make();
      for (const Event& ev : c.events)
        if (ev.from == From::Between && ev.frame == frame) act(ev.act);
      e.Step(frame == c.longFrame ? 1.0 / 45 : 1.0 / 60);
      ASSERT_EQ(lazy->playing(), eager->playing()) << frame;
      if (std::find(c.pictures.begin(), c.pictures.end(), frame) == c.pictures.end()) continue;
      e.BuildDrawList(picture);
      EXPECT_TRUE(same()) << frame;
    }
    EXPECT_FALSE(lazy->playing());
    EXPECT_TRUE(same());  // the end pose without a picture
    EXPECT_EQ(lazy->gameObject().localPosition().x, 2.f);
  }
}

namespace {
class Still : public Component {};
class Ticking : public Still {
 public:
  int updates = 0;

 protected:
  void Update(float) override { ++updates; }
};
class Starting : public Still {
 public:
  int starts = 0;

 protected:
  void Start() override { ++starts; }
};
}  // namespace

// What a class does not override (Start, the per-frame hooks) is learnt from the first of it, and
// only for that class: a subclass that does override runs from its first frame, however many of
// its base came before.
TEST_F(EngineTest, AClassLearntToHaveNoHooksTeachesNothingAboutItsSubclasses) {
  for (int i = 0; i < 3; ++i) engine.CreateObject("still").AddComponent<Still>();
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  auto& late = engine.CreateObject("late").AddComponent<Still>();
  auto& ticking = engine.CreateObject("ticking").AddComponent<Ticking>();
  auto& starting = engine.CreateObject("starting").AddComponent<Starting>();
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  EXPECT_FALSE(late.ticks());
  EXPECT_TRUE(ticking.ticks());
  EXPECT_EQ(ticking.updates, 2);
  EXPECT_EQ(starting.starts, 1);  // its base has no Start; it has
}

// Renewed (taken up again from a pool), a component runs after every one made before, idle in
// between or not, and the gap it left is nobody's.
TEST_F(EngineTest, ARenewedComponentRunsAfterEveryOneMadeBefore) {
  std::vector<Sleeper*> s;
  for (const char* tag : {"a", "b", "c", "d"}) {
    auto& sleeper = engine.CreateObject(tag).AddComponent<Sleeper>();
    sleeper.tag = tag;
    s.push_back(&sleeper);
  }
  engine.Step(1.0 / 60);  // starts
  s[0]->Rest();
  s[0]->Renew();  // idle: when woken it comes back after those made before its renewal
  s[1]->Renew();  // listed: it moves behind the others at once
  auto& late = engine.CreateObject("e").AddComponent<Sleeper>();
  late.tag = "e";
  engine.Step(1.0 / 60);
  s[0]->Wake();
  log.clear();
  engine.Step(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "d", "a", "b", "e"}));
}

// Earliest first, ties in the order they were scheduled; what a pass schedules (even due at
// once, or earlier than what waits) runs in the next pass, and an exception leaves the rest.
TEST_F(EngineTest, DueCallsRunEarliestFirstTiesInOrderAndWhatAPassAddsWaits) {
  auto& s = engine.scheduler();
  auto note = [&](const char* tag) { return [this, tag] { log.push_back(tag); }; };
  s.Call(0.3, note("c"));
  s.Call(0.1, note("a"));
  s.Call(0.2, note("b1"));
  s.Call(0.2, [&, note] {
    log.push_back("b2");
    s.Call(0.0, note("late"));  // due long ago, but made in this pass
  });
  s.Call(0.2, note("b3"));
  s.Call(0.9, note("z"));
  s.RunDue(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b1", "b2", "b3", "c"}));
  log.clear();
  s.Call(0.6, [] { throw std::runtime_error("boom"); });
  EXPECT_THROW(s.RunDue(0.7), std::runtime_error);  // "late" ran first, "z" is not due
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
  EXPECT_EQ(s.nextDue(), 0.9);
  s.RunDue(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "z"}));
  EXPECT_EQ(s.pendingCount(), 0u);
}

// Moving many at once is moving each in turn: the rest keep their order, the moved ones come
// last in theirs with their local places, and each is disabled under an inactive parent.
TEST_F(EngineTest, SetParentOfAllIsSetParentOfEachInTurn) {
  struct Case {
    const char* name;
    std::vector<int> moved;  // indexes among the roots made below
    bool mixed;              // one of them from under another parent
  };
  for (const Case& c : {Case{"some", {4, 1, 2}, false}, Case{"none", {}, false}, Case{"mixed", {3, 0}, true}}) {
    SCOPED_TRACE(c.name);
    Engine e{EngineConfig{}};
    std::vector<std::string> seen;
    journal = &seen;
    auto& shelf = e.CreateObject("shelf");
    shelf.SetActive(false);
    auto& holder = e.CreateObject("holder");
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) {
      auto& o = e.CreateObject(std::to_string(i), c.mixed && i == 3 ? &holder : nullptr);
      o.SetLocalPosition({static_cast<float>(i), 1, 0});
      o.AddComponent<Recorder>().tag = std::to_string(i);
      made.push_back(&o);
    }
    seen.clear();
    std::vector<GameObject*> moving;
    for (int i : c.moved) moving.push_back(made[static_cast<size_t>(i)]);
    GameObject::SetParentOfAll(moving, &shelf);
    std::vector<std::string> roots, shelved, disabled;
    for (auto& r : e.roots()) roots.push_back(r->name);
    for (auto& child : shelf.children()) shelved.push_back(child->name);
    std::vector<std::string> wantRoots{"shelf", "holder"}, wantShelved;
    for (int i = 0; i < 6; ++i)
      if (std::find(c.moved.begin(), c.moved.end(), i) == c.moved.end() && !(c.mixed && i == 3))
        wantRoots.push_back(std::to_string(i));
    for (int i : c.moved) wantShelved.push_back(std::to_string(i));
    EXPECT_EQ(roots, wantRoots);
    EXPECT_EQ(shelved, wantShelved);
    std::vector<std::string> wantDisabled;
    for (int i : c.moved) {
      wantDisabled.push_back(std::to_string(i) + ".OnDisable");
      EXPECT_EQ(made[static_cast<size_t>(i)]->localPosition().x, static_cast<float>(i));
      EXPECT_EQ(made[static_cast<size_t>(i)]->parent(), &shelf);
      EXPECT_FALSE(made[static_cast<size_t>(i)]->activeInHierarchy());
    }
    EXPECT_EQ(seen, wantDisabled);
    journal = &log;
  }
}

namespace {
struct FixedOnly : Component {
  std::string tag;
  FixedOnly* wakes = nullptr;
  void Rest() { SetIdle(true); }
  void FixedUpdate() override {
    journal->push_back(tag + ".fixed");
    if (wakes) wakes->SetIdle(false);
    wakes = nullptr;
  }
};
struct Both : Component {
  std::string tag;
  void FixedUpdate() override { journal->push_back(tag + ".fixed"); }
  void Update(float) override { journal->push_back(tag + ".update"); }
};
}  // namespace

// Each hook has a list of its own; either runs in creation order, and one woken ahead of the
// running pass still runs in it.
// An object is never moved under itself or what it holds: the others move, it stays, no loop forms.
TEST_F(EngineTest, SetParentOfAllLeavesOneWhoseOwnChildIsTheNewParent) {
  auto& a = engine.CreateObject("a");
  auto& b = engine.CreateObject("b");
  auto& c = engine.CreateObject("c", &b);
  std::vector<GameObject*> moving{&a, &b};
  GameObject::SetParentOfAll(moving, &c);
  EXPECT_EQ(a.parent(), &c);
  EXPECT_EQ(b.parent(), nullptr);
  EXPECT_EQ(c.parent(), &b);
  ASSERT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(engine.roots()[0].get(), &b);
}

TEST_F(EngineTest, FixedUpdatesAndUpdatesEachRunInCreationOrder) {
  auto& a = engine.CreateObject("a").AddComponent<FixedOnly>();
  a.tag = "a";
  engine.CreateObject("b").AddComponent<Sleeper>().tag = "b";
  engine.CreateObject("c").AddComponent<Both>().tag = "c";
  auto& d = engine.CreateObject("d").AddComponent<FixedOnly>();
  d.tag = "d";
  engine.Step(0.02);  // starts, one fixed step
  d.Rest();
  a.wakes = &d;
  log.clear();
  engine.Step(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"a.fixed", "c.fixed", "d.fixed", "b", "c.update"}));
}

// Components woken together from their sleep take their places in both lists in one go: each
// runs in creation order among the others (gaps and all), from the pass it is woken for.
TEST_F(EngineTest, SleepersWokenTogetherRunInCreationOrderAmongTheOthers) {
  std::vector<Both*> all;
  for (int i = 0; i < 9; ++i) {
    auto& b = engine.CreateObject(std::to_string(i)).AddComponent<Both>();
    b.tag = std::to_string(i);
    all.push_back(&b);
  }
  engine.Step(0.02);  // started: one fixed step and one update a frame from here on
  engine.Destroy(all[4]->gameObject());
  engine.Step(0.02);
  ASSERT_TRUE(engine.SleepFor(*all[8], 5));  // the earlier wakes are put down after it
  for (int i : {7, 1, 5, 2}) ASSERT_TRUE(engine.SleepFor(*all[static_cast<size_t>(i)], 3));
  auto frame = [&](double dt = 0.02) {
    log.clear();
    engine.Step(dt);
    return log;
  };
  auto want = [](std::vector<int> fixed, std::vector<int> updated) {
    std::vector<std::string> out;
    for (int i : fixed) out.push_back(std::to_string(i) + ".fixed");
    for (int i : updated) out.push_back(std::to_string(i) + ".update");
    return out;
  };
  EXPECT_EQ(frame(), want({0, 3, 6}, {0, 3, 6}));
  EXPECT_EQ(frame(), want({0, 3, 6}, {0, 3, 6}));
  // Woken for the pass of their third step (the fixed step came before it).
  EXPECT_EQ(frame(), want({0, 3, 6}, {0, 1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(frame(), want({0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(frame(), want({0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 5, 6, 7, 8}));
  // A frame of another length wakes every sleeper at once.
  for (int i : {6, 0}) ASSERT_TRUE(engine.SleepFor(*all[static_cast<size_t>(i)], 20));
  EXPECT_EQ(frame(), want({1, 2, 3, 5, 7, 8}, {1, 2, 3, 5, 7, 8}));
  EXPECT_EQ(frame(0.025), want({1, 2, 3, 5, 7, 8}, {0, 1, 2, 3, 5, 6, 7, 8}));
}

namespace {
/// Names of the tree under `o` (its roots when null), depth first, with what still exists.
std::string TreeOf(const std::vector<std::shared_ptr<GameObject>>& list) {
  std::string out;
  for (auto& o : list) out += o->name + (o->exists() ? "" : "(gone)") + "[" + TreeOf(o->children()) + "]";
  return out;
}
}  // namespace

TEST_F(EngineTest, DestroyAllIsDestroyOfEachInTurn) {
  struct Case {
    const char* name;
    std::vector<int> gone;  // indexes among the objects made below
  };
  // 0-5 under board, 6 and 7 under 5, 8-9 roots, 10 under shelf.
  const std::vector<Case> cases = {
      {"siblings", {4, 1, 2}},
      {"none", {}},
      {"a parent, then its child", {5, 6, 0}},
      {"a child, then its parent", {7, 5, 3}},
      {"one already gone", {2, 11, 1}},
      {"roots and three lists", {8, 0, 10, 6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> trees, journals;
    for (bool together : {false, true}) {
      Engine e{EngineConfig{}};
      std::vector<std::string> seen;
      journal = &seen;
      auto& board = e.CreateObject("board");
      auto& shelf = e.CreateObject("shelf");
      std::vector<GameObject*> made;
      for (int i = 0; i < 12; ++i) {
        GameObject* parent = i < 6 ? &board : i < 8 ? made[5] : i < 10 ? nullptr : &shelf;
        auto& o = e.CreateObject(std::to_string(i), parent);
        o.AddComponent<Recorder>().tag = std::to_string(i);
        made.push_back(&o);
      }
      e.Destroy(*made[11]);  // gone before
      std::vector<GameObject*> gone;
      for (int i : c.gone) gone.push_back(made[static_cast<size_t>(i)]);
      if (together) e.DestroyAll(gone);
      else
        for (GameObject* o : gone) e.Destroy(*o);
      trees.push_back(TreeOf(e.roots()) + " 5:" + TreeOf(made[5]->children()));
      seen.clear();
      e.Step(1.0 / 60);
      std::string order;
      for (auto& s : seen) order += s + " ";
      journals.push_back(order);
      journal = &log;
    }
    EXPECT_EQ(trees[1], trees[0]);
    EXPECT_EQ(journals[1], journals[0]);
  }
}
