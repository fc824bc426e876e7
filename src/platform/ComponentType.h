#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/Component.h"

namespace brisolia {

/// Component type lookups without dynamic_cast's walk and name compares on every call: each
/// class gets a small number when it is first added to an object, dynamic_cast answers once
/// whether a class is a T, and the answer is kept. A per-frame GetComponent costs a load.
class ComponentType {
 public:
  template <class T>
  static int Id() {
    static const int id = next_++;
    return id;
  }

  /// `c` as a T, or null (a null `c` gives null).
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
      return c;
    } else if constexpr (!requires { static_cast<T*>(c); }) {
      return dynamic_cast<T*>(c);  // not a plain subclass (an interface beside Component)
    } else {
      if (!c) return nullptr;
      const int id = c->typeId_;
      auto& answers = answers_<T>;
      // One compare for the common case: an unknown class (-1) wraps past the table's end.
      const auto slot = static_cast<size_t>(id);
      if (slot >= kSlots) return dynamic_cast<T*>(c);
      if (const signed char known = answers[slot]) return known > 0 ? static_cast<T*>(c) : nullptr;
      T* t = dynamic_cast<T*>(c);
      answers[slot] = t ? 1 : -1;
      return t;
    }
  }

 private:
  friend class Component;
  friend class GameObject;
  friend class Engine;
  static constexpr unsigned char kNoFixedUpdate = 1, kNoUpdate = 2, kNoStart = 4;
  // Per class: the per-frame hooks it turned out not to override (they are the class's, not the
  // object's: a new one starts knowing them).
  static std::vector<unsigned char>& NoHooks() {
    static std::vector<unsigned char> known;
    return known;
  }
  static void NoteNoHook(Component& c, unsigned char hook) {
    if (c.typeId_ < 0) return;
    auto& known = NoHooks();
    const auto slot = static_cast<size_t>(c.typeId_);
    if (known.size() <= slot) known.resize(slot + 1, 0);
    known[slot] |= hook;
  }
  static void Stamp(Component& c, int id) {
    c.typeId_ = id;
    auto& known = NoHooks();
    const unsigned char hooks = static_cast<size_t>(id) < known.size() ? known[static_cast<size_t>(id)] : 0;
    c.noFixedUpdate_ = (hooks & kNoFixedUpdate) != 0;
    c.noUpdate_ = (hooks & kNoUpdate) != 0;
    c.noStart_ = (hooks & kNoStart) != 0;
  }
  // Which classes (by number) are a T: 0 not asked yet, 1 yes, -1 no. A fixed table, not a
  // function's static or a vector: neither a guard nor a size is read on every look-up (a
  // class numbered past it is asked of dynamic_cast each time).
  static constexpr size_t kSlots = 256;
  template <class T>
  static inline signed char answers_[kSlots] = {};
  static inline int next_ = 0;
};

}  // namespace brisolia
