#include "platform/TouchInput.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {
void LogHit(const char* what, Vec2 pixel, Vec2 screen, const UiSystem::Hit& hit) {
  if (!Log::Enabled(LogLevel::Debug)) return;
  Log::Debug("input: ", what, " ", pixel.x, ",", pixel.y, " on ", screen.x, "x", screen.y, ": ",
             hit.object ? hit.object->Path() : std::string("nothing"),
             hit.button ? (hit.button->interactable ? " (button)" : " (button, not interactable)") : "");
}
}  // namespace

int TouchInput::Subscribe(std::function<void(const Tap&)> handler) {
  int id = next_++;
  handlers_[id] = std::make_shared<const std::function<void(const Tap&)>>(std::move(handler));
  return id;
}

void TouchInput::Unsubscribe(int id) { handlers_.erase(id); }

void TouchInput::Press(Vec2 pixel) {
  Release();
  pressing_ = true;
  auto hit = engine_.ui().HitTest(pixel);
  LogHit("press", pixel, engine_.screenSize(), hit);
  if (hit.button && hit.button->interactable) {
    pressed_ = hit.button;
    hit.button->SetPressed(true);
  }
}

void TouchInput::Release() {
  if (auto* b = pressed_.get()) b->SetPressed(false);
  pressed_ = nullptr;
  pressing_ = false;
}

void TouchInput::CancelPress() { Release(); }

void TouchInput::DeliverTap(Vec2 pixel) {
  auto hit = engine_.ui().HitTest(pixel);
  LogHit(pressing_ && hit.button != pressed_.get() ? "tap (off the pressed button)" : "tap", pixel,
         engine_.screenSize(), hit);
  // Sliding from one button to another, or onto a button from elsewhere, clicks nothing.
  const bool sameButton = !pressing_ || hit.button == pressed_.get();
  Release();
  if (hit.button && sameButton) hit.button->Click();
  Tap tap{pixel, hit.overInterface};
  // Those subscribed now hear it, unless unsubscribed on the way; the ids are copied, not the
  // map. Each handler is held while it runs: it may unsubscribe itself.
  std::vector<int> ids = std::move(spareIds_);
  ids.clear();
  for (const auto& entry : handlers_) ids.push_back(entry.first);
  for (const int id : ids)
    if (auto it = handlers_.find(id); it != handlers_.end()) {
      const auto held = it->second;
      (*held)(tap);
    }
  spareIds_ = std::move(ids);
}

}  // namespace brisolia
