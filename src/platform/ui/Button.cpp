#include "platform/ui/Button.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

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

}  // namespace brisolia
