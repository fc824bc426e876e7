#include "platform/TouchInput.h"

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

int TouchInput::Subscribe(std::function<void(const Tap&)> handler) {
  int id = next_++;
  handlers_[id] = std::move(handler);
  return id;
}

void TouchInput::Unsubscribe(int id) { handlers_.erase(id); }

void TouchInput::DeliverTap(Vec2 pixel) {
  auto hit = engine_.ui().HitTest(pixel);
  if (hit.button) hit.button->Click();
  Tap tap{pixel, hit.overInterface};
  auto handlers = handlers_;  // a handler may unsubscribe
  for (auto& [id, fn] : handlers)
    if (handlers_.count(id)) fn(tap);
}

}  // namespace brisolia
