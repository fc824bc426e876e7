#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class Engine;
class ObjectPool;

/// A node of the scene tree: name, parent, children, active flag, local
/// position and scale, components. A parent owns its children and components.
class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  Vec3 localScale{1, 1, 1};

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    if (!touched_) Touch();
  }

  Engine& engine() const { return *engine_; }
  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  /// Moves this object under another parent. With worldPositionStays the world position is kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  /// SetParent(newParent, false) for each, in order, with one pass over each list they leave
  /// (a pool putting away a blast's worth of objects); hooks run once all have moved.
  static void SetParentOfAll(std::span<GameObject* const> objects, GameObject* newParent);
  /// Index among the parent's children (drawing order of siblings).
  int SiblingIndex() const;
  void SetAsLastSibling();

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeChain_ && exists(); }
  void SetActive(bool value);

  Vec3 position() const;  ///< world position
  void SetPosition(Vec3 world);
  /// The same, given the parent's world position and lossy scale (a caller that walks many
  /// siblings works them out once).
  Vec3 PositionUnder(Vec3 parentPosition, Vec3 parentScale) const {
    return {parentPosition.x + localPosition_.x * parentScale.x, parentPosition.y + localPosition_.y * parentScale.y,
            parentPosition.z + localPosition_.z};
  }
  void SetPositionUnder(Vec3 world, Vec3 parentPosition, Vec3 parentScale) {
    SetLocalPosition({parentScale.x != 0 ? (world.x - parentPosition.x) / parentScale.x : 0,
                      parentScale.y != 0 ? (world.y - parentPosition.y) / parentScale.y : 0,
                      world.z - parentPosition.z});
  }
  Vec3 lossyScale() const;
  void SetLocalScale(float uniform) { localScale = {uniform, uniform, uniform}; }

  /// Adds a component; it wakes at once unless a template is being built (then at the end of Instantiate).
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    auto component = std::make_shared<T>(std::forward<A>(args)...);
    T& ref = *component;
    ComponentType::Stamp(ref, ComponentType::Id<T>());
    Attach(component);
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentType::As<T>(c.get()); t && t->exists()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  /// A descendant by path of names ("Panel/okButton"), or nullptr.
  GameObject* Find(std::string_view path) const;
  /// Names from the root down to this object, joined by "/".
  std::string Path() const;

 private:
  friend class Engine;
  friend class ObjectPool;
  friend class PhysicsWorld;
  void Attach(std::shared_ptr<Component> component);
  /// Its place, parent or children changed: the physics step looks at it again.
  void Touch();
  void PropagateActive(bool wasActive);
  /// Works out activeChain_ again for this object and everything under it.
  void UpdateActiveChain();

  Engine* engine_;
  Vec3 localPosition_;
  // Clear while the physics step holds all it needs of the object (its place, parent, whether it
  // has children), set by the first change of any of them since: the step passes over the others.
  bool touched_ = true;
  GameObject* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  // This object and every ancestor are active (kept up to date on SetActive and SetParent, so
  // the frame loops ask no parent chain).
  bool activeChain_ = true;
  bool moving_ = false;   // SetParentOfAll is moving it
  bool leaving_ = false;  // Engine::DestroyAll takes it out of its list
  // The pool that made it, which keeps it when it is destroyed; poolAt_ is it while pool_ lives.
  std::weak_ptr<ObjectPool*> pool_;
  ObjectPool* poolAt_ = nullptr;
};

// Asked for every start and by the frame loops: a call for four loads would cost more than they do.
inline bool Component::isActiveAndEnabled() const {
  return exists() && enabled_ && awoken_ && gameObject_ && gameObject_->activeInHierarchy();
}

}  // namespace brisolia
