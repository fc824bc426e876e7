#pragma once
#include <functional>
#include <vector>

#include "platform/Component.h"

namespace brisolia {

/// A clickable element; needs a raycast target Image on the same object or below it.
class Button : public Component {
 public:
  bool interactable = true;
  void AddListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick_.clear(); }
  /// Runs the listeners, when the button is usable.
  bool Click();
  /// Runs the listeners regardless (the script interface checks usability itself).
  void Invoke();
  double lastPressTime = -1;

 private:
  std::vector<std::function<void()>> onClick_;
};

}  // namespace brisolia
