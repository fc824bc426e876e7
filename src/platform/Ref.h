#pragma once
#include <memory>
#include <type_traits>

#include "platform/Object.h"

namespace brisolia {

/// A weak handle to a scene object or component. Reads as null once the target
/// is destroyed, so it is safe to keep across frames, in lists and in sequences.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : weak_(other.weak_), raw_(other.raw_) {}

  /// The target, or nullptr once it is destroyed.
  T* get() const {
    if (!raw_ || weak_.expired() || !static_cast<const Object*>(raw_)->exists()) return nullptr;
    return raw_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  /// Identity comparison, valid even after the target is gone.
  bool Is(const T* other) const { return raw_ == other; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return raw_ == o.raw_;
  }
  bool operator==(const T* o) const { return raw_ == o; }

  void Reset(T* target = nullptr) {
    raw_ = target;
    if (target) weak_ = std::static_pointer_cast<T>(static_cast<Object*>(target)->shared_from_this());
    else weak_.reset();
  }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<T> weak_;
  T* raw_ = nullptr;
};

}  // namespace brisolia
