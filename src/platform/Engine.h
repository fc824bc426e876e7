#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/FrameLog.h"
#include "platform/GameObject.h"
#include "platform/ObjectPool.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class Scheduler;
class TweenManager;
class RandomSource;
class PreferenceStore;
class Assets;
class Camera;
class TouchInput;
class AudioSystem;
class PhysicsWorld;
class UiSystem;
class HttpClient;
class AdService;
class Analytics;
class NotificationService;
class Backend;
class MainThreadQueue;
class ParticleSystem;
struct DrawList;

/// What the engine is built from: a backend and the services. Missing services get safe defaults.
struct EngineConfig {
  // Every member has a default so that designated initialisers may name only what they set.
  std::shared_ptr<Backend> backend{};              ///< null: headless
  std::shared_ptr<PreferenceStore> preferences{};  ///< null: in memory
  std::string assetsDir{};
  std::shared_ptr<HttpClient> http{};
  std::shared_ptr<AdService> ads{};
  std::shared_ptr<Analytics> analytics{};
  std::shared_ptr<NotificationService> notifications{};
  /// Where other threads post main-thread work; make it first and give it to them (null: the engine makes one).
  std::shared_ptr<MainThreadQueue> mainQueue{};
  unsigned randomSeed = 0;
  Vec2 windowSize{540, 960};
};

/// The process context: the scene tree, the clocks, the scheduler, the tweens and the services.
/// One is current at a time (Engine::Current), which is how the game's singletons reach it;
/// tests make a fresh one per test.
class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // ---- the frame ----
  /// One frame of dt seconds (capped at 1/3 s): starts, fixed updates with physics, updates,
  /// due sequences, tweens, deferred destroys.
  void Step(double dt);
  /// Runs frames of 1/60 s until `seconds` of game time have passed.
  void Advance(double seconds, double frameTime = 1.0 / 60.0);
  /// Game time until which frames would change nothing but the clocks: no start, posted work,
  /// tween, awake body, destroy or scene change pending, no sequence due, every ticking
  /// component quiet. `time()` while something goes on.
  double QuietUntil();
  /// Moves the clocks on by whole frames of `frameTime`, exactly as Step would, while the
  /// engine stays quiet and the frames end before `until`. Returns the frames skipped.
  long SkipQuietFrames(double until, double frameTime = 1.0 / 60.0);
  double time() const { return time_; }
  double fixedTime() const { return fixedTime_; }
  float deltaTime() const { return deltaTime_; }
  unsigned long long frameCount() const { return frameCount_; }
  /// The frames whose update pass ran and their lengths (kept back to what a follower still needs).
  const FrameLog& frameLog() const { return frameLog_; }
  /// The last frame whose update pass has gone by `c`'s place in it: a component aging with the
  /// frames instead of being stepped is as old as one stepped in that place would be.
  unsigned long long UpdatedThrough(const Component& c) const {
    if (updates_.looping && updates_.cursor < updates_.serials.size())
      return c.serial_ < updates_.serials[updates_.cursor] ? frameCount_ : frameCount_ - 1;
    return updatedFrame_;
  }
  /// A burst that ages from the frame log: asked when the engine looks for quiet frames, and
  /// brought up to date before old frames are dropped from the log.
  void FollowFrames(ParticleSystem& burst);
  /// Leaves `c` out of the frame loops (idle) for its next `steps` steps but the last: it is back
  /// in its place for the pass of that one; a frame whose length differs from the one before
  /// wakes it at once, in that frame's pass. For a component that knows it has nothing to do for
  /// a while of frames as long as this one. A sleeper is asked before every picture (BeforeDraw),
  /// and while any sleeps no frame counts as quiet. Returns the
  /// last frame whose pass went by it (its steps come after), or nothing when it cannot sleep now.
  std::optional<unsigned long long> SleepFor(Component& c, unsigned long long steps);
  static constexpr double kFixedDeltaTime = 0.02;
  static constexpr int kMaxFixedStepsPerFrame = 5;
  int targetFrameRate = 60;

  // ---- objects ----
  /// A new empty object under `parent` (a scene root when null).
  GameObject& CreateObject(const std::string& name, GameObject* parent = nullptr);
  /// Builds `tmpl` under `parent` at a local position; components wake before this returns.
  GameObject& Instantiate(const Template& tmpl, GameObject* parent, Vec3 localPosition = {});
  /// Deferred: the object reads as gone at once, is detached and freed at the end of the frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  /// Destroy for each in turn, with one pass over each list they leave (a blast's worth of gems).
  void DestroyAll(std::span<GameObject* const> objects);
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  /// An object anywhere in the scene by path or by name suffix ("startButton", "GameOver/menuButton").
  GameObject* Find(const std::string& path) const;

  // ---- scenes ----
  void RegisterScene(const std::string& name, std::function<void(Engine&)> build);
  /// Replaces every root object with the named scene at the end of the frame.
  void LoadScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }

  // ---- the main-thread queue ----
  /// Thread-safe: `fn` runs on the main thread at the start of the next frame (dropped once the
  /// engine is being destroyed).
  void Post(std::function<void()> fn);
  /// Runs what other threads posted; the frame does this itself.
  void DrainPosted();

  // ---- subsystems ----
  Scheduler& scheduler() { return *scheduler_; }
  TweenManager& tweens() { return *tweens_; }
  RandomSource& random() { return *random_; }
  PreferenceStore& preferences() { return *preferences_; }
  Assets& assets() { return *assets_; }
  Camera& camera() { return *camera_; }
  TouchInput& input() { return *input_; }
  AudioSystem& audio() { return *audio_; }
  PhysicsWorld& physics() { return *physics_; }
  UiSystem& ui() { return *ui_; }
  HttpClient& http() { return *http_; }
  AdService& ads() { return *ads_; }
  Analytics& analytics() { return *analytics_; }
  NotificationService& notifications() { return *notifications_; }
  Backend* backend() { return backend_.get(); }
  bool headless() const { return !backend_; }

  /// Window size in pixels (the backend's, or the configured size headless).
  Vec2 screenSize() const;
  void SetScreenSize(Vec2 size);

  /// Builds what the current frame shows (world through the camera, then the canvases).
  void BuildDrawList(DrawList& out);

  /// World sprites from `minSortingOrder` up, drawn above the canvases up to `aboveCanvasOrder`
  /// (say, a board kept bright above a dimming layer) and below the rest.
  struct WorldLift {
    int minSortingOrder = 0;
    int aboveCanvasOrder = 0;
  };
  void SetWorldLift(std::optional<WorldLift> lift) { worldLift_ = lift; }
  const std::optional<WorldLift>& worldLift() const { return worldLift_; }

  /// A process-wide object of type T owned by this engine, made on first use
  /// (the game's stores live here so that tests get fresh ones).
  template <class T>
  T& Context() {
    // The game's singletons ask on every use: a slot per class answers without the map's name compares.
    const size_t slot = ContextSlot<T>();
    if (slot < contextCache_.size() && contextCache_[slot]) return *static_cast<T*>(contextCache_[slot]);
    auto key = std::type_index(typeid(T));
    auto it = context_.find(key);
    if (it == context_.end()) it = context_.emplace(key, std::shared_ptr<void>(std::make_shared<T>())).first;
    if (contextCache_.size() <= slot) contextCache_.resize(slot + 1, nullptr);
    contextCache_[slot] = it->second.get();
    return *static_cast<T*>(it->second.get());
  }
  template <class T>
  bool HasContext() const {
    return context_.count(std::type_index(typeid(T))) > 0;
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class ObjectPool;
  void Register(Component& component);
  /// A kept object back in the scene under `parent`, as the template made it, its components
  /// registered (they wake with Instantiate's).
  GameObject& TakeUp(std::shared_ptr<GameObject> object, GameObject* parent, const ObjectPool::Fresh& fresh);
  /// Hands a freed object to the pool that made it when it can be kept; false: it is freed.
  bool KeepInPool(std::shared_ptr<GameObject>& object);
  /// The same for the object and, when it is freed, for what it holds.
  void KeepInPools(std::shared_ptr<GameObject>& object);
  void WakeTree(GameObject& object);
  void WakeComponent(Component& component);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void MarkDestroyed(GameObject& object);
  void FlushDestroyed();
  static void CutTree(GameObject& object);
  /// Posted work, a start, a destroy or a scene change waits, or some body is awake: no frame is quiet.
  bool BusyNow() const;
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate(float dt);
  void BuildScene(const std::string& name);

  EngineConfig config_;
  std::shared_ptr<Backend> backend_;
  std::vector<std::shared_ptr<GameObject>> roots_;
  // In creation order (Component::serial_), only those started that may still have a per-frame
  // hook: the frame loops walk these.
  // One list per hook, so that each loop walks only those with that hook.
  struct TickList {
    std::vector<Component*> items;
    std::vector<unsigned long long> serials;  // beside items: gaps keep theirs, so it stays sorted
    size_t holes = 0;
    bool looping = false;  // a frame loop walks it, at cursor
    size_t cursor = 0;
  };
  using TickSlot = size_t Component::*;
  TickList updates_, fixedUpdates_;
  void AddTo(TickList& list, TickSlot slot, Component& c);
  /// AddTo for each of `cs` (in creation order, none of them listed) that has the list's hook
  /// (WITHOUT unset), in one pass over the list. Not while a frame loop walks it.
  static void AddAllTo(TickList& list, TickSlot slot, bool Component::*without, std::span<Component* const> cs);
  static bool DropFrom(TickList& list, TickSlot slot, Component& c);
  static void Compact(TickList& list, TickSlot slot);
  /// One frame loop: each running component of LIST with its hook (WITHOUT unset) through HOOK.
  template <class Hook>
  void RunTicks(TickList& list, bool Component::*without, TickSlot slot, Hook&& hook);
  void AddTicker(Component& component);
  void DropTicker(Component& component);
  void Renew(Component& component);
  // Plain pointers: the flush that frees a queued one first takes it out (leaving a gap).
  std::vector<Component*> startQueue_, spareStartQueue_;
  std::vector<Ref<Component>> beforeDraw_;  // Component::DrawSoon
  struct Dead {                             // one of the two is set
    std::shared_ptr<GameObject> object;
    std::shared_ptr<Component> component;
  };
  std::vector<Dead> graveyard_, spareGraveyard_;
  std::vector<Component*> spareDying_;  // FlushDestroyed's list, kept between frames
  std::vector<GameObject*> pendingAwake_;
  int building_ = 0;
  unsigned long long nextOrder_ = 0;  // creation serials: they keep their order when a list is compacted

  FrameLog frameLog_;
  unsigned long long updatedFrame_ = 0;    // the last frame whose update pass is over
  std::vector<Ref<Component>> followers_;  // ParticleSystems aging from frameLog_
  size_t followersKept_ = 0;               // followers_ after the last look through it
  void CatchUpFollowers();
  struct Sleeper {
    unsigned long long frame;
    Ref<Component> who;
  };
  std::vector<Sleeper> sleepers_;
  std::vector<Component*> woken_;  // WakeSleepers' list, kept between frames
  void WakeSleepers(bool all);
  static bool StillFollows(const Ref<Component>& ref, bool catchUp);

  double time_ = 0, fixedTime_ = 0, accumulator_ = 0;
  float deltaTime_ = 0;
  unsigned long long frameCount_ = 0;
  Vec2 screenSize_{540, 960};
  std::optional<WorldLift> worldLift_;
  struct WorldScratch;
  std::unique_ptr<WorldScratch> worldScratch_;  ///< the world's items of a frame, kept for their room

  std::map<std::string, std::function<void(Engine&)>> scenes_;
  std::string sceneName_, pendingScene_;

  std::shared_ptr<MainThreadQueue> posted_;

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<RandomSource> random_;
  std::shared_ptr<PreferenceStore> preferences_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<TouchInput> input_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<UiSystem> ui_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<AdService> ads_;
  std::shared_ptr<Analytics> analytics_;
  std::shared_ptr<NotificationService> notifications_;
  std::map<std::type_index, std::shared_ptr<void>> context_;
  std::vector<void*> contextCache_;  // by ContextSlot: what context_ holds for each class asked
  template <class T>
  static size_t ContextSlot() {
    static const size_t slot = nextContextSlot_++;
    return slot;
  }
  static inline size_t nextContextSlot_ = 0;
  Engine* previous_ = nullptr;
};

/// The game clock, as the game code reads it.
namespace Time {
inline float time() { return static_cast<float>(Engine::Current().time()); }
inline float deltaTime() { return Engine::Current().deltaTime(); }
}  // namespace Time

}  // namespace brisolia
