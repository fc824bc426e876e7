#pragma once
#include "platform/Object.h"

namespace brisolia {

class GameObject;
class Engine;

/// Behaviour attached to a GameObject. The engine calls the hooks:
/// Awake (and OnEnable) while the object is created, Start once on the next frame
/// before the first FixedUpdate, FixedUpdate at 50 Hz, Update once a frame.
class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  std::shared_ptr<Object> KeepAlsoAlive() override;  ///< its object
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  /// Enabled, awake and on an object that is active in the hierarchy (inline in GameObject.h).
  inline bool isActiveAndEnabled() const;
  /// Takes the frame loops' place of a component made now: it runs after every one made before
  /// (for one taken up again from a pool, as a new one would).
  void Renew();

 protected:
  virtual void Awake() {}
  // The engine stops calling a hook that turns out not to be overridden (the base version
  // marks itself), so only components with work pay per frame. An override must not call these.
  // The class is remembered too: the next ones of it never join the frame loops (or wait for a
  // Start) for nothing.
  virtual void Start();
  virtual void FixedUpdate();
  virtual void Update(float deltaTime);
  /// Game time until which this component's Update and FixedUpdate would change nothing,
  /// given that nothing else changes: the engine may skip frames up to then (a bot's virtual
  /// clock, a window that sleeps). A component with per-frame hooks answers `now` unless it
  /// knows better.
  virtual double QuietUntil(double now) const { return now; }
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// While idle the engine skips this component's per-frame hooks and takes it as quiet: for a
  /// component whose hooks would do nothing until something calls it (an animator between clips).
  /// An idle component leaves the frame loops' list and comes back in its place when woken.
  void SetIdle(bool idle);
  /// Asks for one BeforeDraw call before the next picture is built: work only a picture needs
  /// (moving what is only looked at) waits until someone looks. Headless, nobody may.
  void DrawSoon();
  virtual void BeforeDraw() {}
  /// For a pool (ObjectPool): puts this class's own fields back as its constructor leaves them,
  /// true when it could. A class that does not override it is never kept, nor is its object.
  virtual bool ResetForReuse() { return false; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class ComponentType;
  friend class ObjectPool;

 public:
  /// Whether the engine calls this component every frame (it overrides a per-frame hook).
  bool ticks() const { return !(noUpdate_ && noFixedUpdate_); }

 private:
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool noFixedUpdate_ = false;
  bool noUpdate_ = false;
  bool noStart_ = false;  // its class does not override Start
  bool idle_ = false;
  bool drawSoon_ = false;
  unsigned long long serial_ = 0;
  size_t tickerSlot_ = 0;  // in the engine's Update list
  size_t fixedSlot_ = 0;   // in its FixedUpdate list
  int typeId_ = -1;        // ComponentType::Id of the class it was made as; -1: not known
};

}  // namespace brisolia
