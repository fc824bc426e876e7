#pragma once
#include <functional>
#include <vector>

#include "platform/Component.h"

namespace brisolia {

/// A clickable element; needs a raycast target Image on the same object or below it.
class Button : public Component {
 public:
  /// How far a held button shrinks and darkens: the finger sees that it took the press.
  static constexpr float kPressedScale = 0.92f;
  static constexpr float kPressedShade = 0.78f;
  static constexpr float kPressIn = 0.05f, kPressOut = 0.12f;

  bool interactable = true;
  void AddListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick_.clear(); }
  /// Runs the listeners, when the button is usable.
  bool Click();
  /// Runs the listeners regardless (the script interface checks usability itself).
  void Invoke();
  double lastPressTime = -1;

  /// Held down (true) or let go (false): eases the pressed look in or out.
  void SetPressed(bool value);
  bool pressed() const { return pressed_; }
  /// 0 at rest, 1 fully pressed; the interface draws the button by it.
  float pressDepth = 0;

 private:
  std::vector<std::function<void()>> onClick_;
  bool pressed_ = false;
};

}  // namespace brisolia
