#include "platform/Scope.h"

namespace brisolia {

void Scope::Begin() {
  End();
  span_->open = true;
}

void Scope::End() {
  ++span_->generation;
  span_->open = false;
  // The span is over when its hooks run: nothing they start belongs to it.
  auto hooks = std::move(onEnd_);
  onEnd_.clear();
  for (auto& hook : hooks) hook();
}

std::function<void()> Scope::Bind(std::function<void()> fn) const {
  return [token = token(), fn = std::move(fn)] {
    if (token.live() && fn) fn();
  };
}

void Scope::OnEnd(std::function<void()> fn) {
  if (!fn) return;
  if (span_->open) onEnd_.push_back(std::move(fn));
  else fn();
}

}  // namespace brisolia
