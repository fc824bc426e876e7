#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/Object.h"

namespace brisolia {

/// A weak handle to a scene object or component. Reads as null once the target
/// is destroyed, so it is safe to keep across frames, in lists and in sequences. It names one
/// life of its target: once a pool takes the object up again it stays null.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : weak_(other.weak_), raw_(other.raw_), generation_(other.generation_) {}

  /// The target, or nullptr once it is destroyed.
  T* get() const {
    if (!raw_ || weak_.expired()) return nullptr;
    const Object* o = raw_;
    if (!o->exists() || o->generation_ != generation_) return nullptr;
    return raw_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  /// Identity comparison, valid even after the target is gone (a later life of it is another).
  bool Is(const T* other) const {
    if (raw_ != other) return false;
    // Freed memory is not read: its address is all there is to compare.
    return !other || weak_.expired() || static_cast<const Object*>(other)->generation_ == generation_;
  }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return raw_ == o.raw_ && generation_ == o.generation_;
  }
  bool operator==(const T* o) const { return Is(o); }

  void Reset(T* target = nullptr) {
    raw_ = target;
    if (target) {
      // The weak count alone, of the same type as the object's own: no owner is made and let go
      // of for it (nor for a Ref of another type made from this one).
      weak_ = static_cast<Object*>(const_cast<std::remove_const_t<T>*>(target))->weak_from_this();
      generation_ = static_cast<const Object*>(target)->generation_;
    } else {
      weak_.reset();
      generation_ = 0;
    }
  }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<Object> weak_;  // only asked whether the memory is still there
  T* raw_ = nullptr;
  uint32_t generation_ = 0;
};

}  // namespace brisolia
