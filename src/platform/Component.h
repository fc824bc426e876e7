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
  /// Enabled, awake and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  unsigned long long order_ = 0;
};

}  // namespace brisolia
