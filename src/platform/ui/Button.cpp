#include "platform/ui/Button.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace brisolia {

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  Invoke();
  return true;
}

void Button::Invoke() {
  lastPressTime = engine().time();
  // Copy: a listener may add or remove listeners.
  auto listeners = onClick_;
  for (auto& fn : listeners) fn();
}

void Button::SetPressed(bool value) {
  if (pressed_ == value) return;
  pressed_ = value;
  Ref<Button> self(this);
  const bool wanted = value;
  // The newer press or release wins: an older tween stops writing once the state moved on.
  Tween::Float(
      Ref<Object>(this), [self] { return self ? self->pressDepth : 0.f; },
      [self, wanted](float v) {
        if (auto* b = self.get(); b && b->pressed_ == wanted) b->pressDepth = v;
      },
      value ? 1.f : 0.f, value ? kPressIn : kPressOut);
}

}  // namespace brisolia
