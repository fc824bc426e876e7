#pragma once
#include <cstdint>
#include <memory>

namespace brisolia {

template <class T>
class Ref;

/// Base of everything that lives in a scene. Objects are shared-owned so that a
/// running sequence can keep a destroyed object's memory valid until it ends.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// False from the moment the object is destroyed.
  bool exists() const { return !destroyed_; }
  /// What else must stay in memory while a sequence of this object runs (a component's object).
  virtual std::shared_ptr<Object> KeepAlsoAlive() { return nullptr; }

 protected:
  friend class Engine;
  friend class GameObject;
  template <class T>
  friend class Ref;
  bool destroyed_ = false;
  // Counts the lives of this memory: an object kept by a pool and taken up again is another
  // object to every Ref taken before.
  uint32_t generation_ = 0;
};

}  // namespace brisolia
