#include "platform/Component.h"

#include "platform/ComponentType.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

void Component::Start() {
  noStart_ = true;  // this one too, not only the next ones of its class: a kept one lives again
  ComponentType::NoteNoHook(*this, ComponentType::kNoStart);
}

void Component::FixedUpdate() {
  noFixedUpdate_ = true;
  ComponentType::NoteNoHook(*this, ComponentType::kNoFixedUpdate);
}

void Component::Update(float) {
  noUpdate_ = true;
  ComponentType::NoteNoHook(*this, ComponentType::kNoUpdate);
}

Engine& Component::engine() const { return gameObject_->engine(); }

std::shared_ptr<Object> Component::KeepAlsoAlive() {
  return gameObject_ ? static_cast<Object*>(gameObject_)->shared_from_this() : nullptr;
}

void Component::SetIdle(bool idle) {
  if (idle_ == idle) return;
  idle_ = idle;
  if (!gameObject_ || !started_) return;  // made or not started yet: RunStarts looks at the flag
  if (idle) engine().DropTicker(*this);
  else if (exists() && ticks()) engine().AddTicker(*this);
}

void Component::Renew() {
  if (gameObject_) engine().Renew(*this);
}

void Component::DrawSoon() {
  if (drawSoon_ || !gameObject_) return;
  drawSoon_ = true;
  auto& asked = engine().beforeDraw_;
  // Headless no picture may ever come: the gone ones are let go of now and then.
  if (asked.size() >= 256 && asked.size() == asked.capacity())
    std::erase_if(asked, [](const Ref<Component>& ref) { return !ref; });
  asked.emplace_back(this);
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!exists() || !awoken_ || !gameObject_->activeInHierarchy()) return;
  if (value) engine().EnableComponent(*this);
  else engine().DisableComponent(*this);
}

}  // namespace brisolia
