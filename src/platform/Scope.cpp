#include "platform/Scope.h"

namespace brisolia {

void Scope::Begin() {
  ++span_->generation;
  span_->open = true;
}

void Scope::End() {
  ++span_->generation;
  span_->open = false;
}

std::function<void()> Scope::Bind(std::function<void()> fn) const {
  return [token = token(), fn = std::move(fn)] {
    if (token.live() && fn) fn();
  };
}

}  // namespace brisolia
