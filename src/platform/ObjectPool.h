#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class GameObject;

/// Keeps the objects of one template when they are destroyed and hands them out again to the
/// next Instantiate, reset as the template makes a new one: a board's gems come and go by the
/// hundred. To every Ref taken before, a kept object is gone for good (a new life of its memory);
/// taken up again it is placed, ordered in the frame loops and woken as a new one would be.
/// Only an object left as the template made it is kept: the template's components (any added
/// since are freed as with the object), no children, nothing else holding it or its components,
/// and every component the template made able to reset itself (Component::ResetForReuse).
class ObjectPool {
 public:
  /// Sets on an object taken up again what `build` sets on a new one once its components are made
  /// (each component's fields are as constructed then, its object's as the template left them).
  using Renew = std::function<void(GameObject&)>;
  ObjectPool(Template build, Renew renew, size_t capacity = 256);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  /// A template that takes up a kept object when there is one, and else builds a new one.
  static Template Pooled(Template build, Renew renew, size_t capacity = 256);
  /// An object taken up again, or a new one from the template: what a Template returns.
  GameObject& Take(GameObject* parent);
  size_t spareCount() const { return spare_.size(); }

 private:
  friend class Engine;
  Template build_;
  Renew renew_;
  size_t capacity_;
  // A new object as the template leaves it, before it wakes: what a kept one is put back to.
  struct Fresh {
    std::string name;
    Vec3 localScale;
    bool active = true;
    std::vector<int> types;     // each component's class, in order
    std::vector<char> enabled;  // bytes: read for every component taken up
  };
  std::unique_ptr<Fresh> fresh_;
  std::vector<std::shared_ptr<GameObject>> spare_;
  std::shared_ptr<ObjectPool*> self_;  // what the objects it made know it by (weakly)
};

}  // namespace brisolia
