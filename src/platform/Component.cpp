#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

Engine& Component::engine() const { return gameObject_->engine(); }

bool Component::isActiveAndEnabled() const {
  return exists() && enabled_ && awoken_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!exists() || !awoken_ || !gameObject_->activeInHierarchy()) return;
  if (value) engine().EnableComponent(*this);
  else engine().DisableComponent(*this);
}

}  // namespace brisolia
