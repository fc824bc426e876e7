#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Ref.h"
#include "platform/Vec.h"

namespace brisolia {

class Button;
class Engine;

/// A tap as the game sees it: where, in window pixels, and whether the interface took it.
struct Tap {
  Vec2 screenPosition;
  bool overInterface = false;
};

/// Turns window taps into button clicks and tap events.
class TouchInput {
 public:
  explicit TouchInput(Engine& engine) : engine_(engine) {}
  /// Subscribes to taps; returns an id for Unsubscribe.
  int Subscribe(std::function<void(const Tap&)> handler);
  void Unsubscribe(int id);
  /// A finger or the mouse went down: the button under it, if any, shows itself pressed.
  void Press(Vec2 pixel);
  /// The press ended without a tap (it moved or was held too long): nothing is clicked.
  void CancelPress();
  /// Delivers a tap at a window pixel: the topmost button under it is clicked, then every
  /// subscriber hears the tap with the over-interface flag. After a Press, a button is clicked
  /// only when the press began on it; a tap with no Press before it is a press and release in one.
  void DeliverTap(Vec2 pixel);

 private:
  void Release();
  Engine& engine_;
  bool pressing_ = false;
  Ref<Button> pressed_;  ///< the button the current press began on
  // Shared, so that a tap holds each handler it runs by a count, not by a copy of the function.
  std::map<int, std::shared_ptr<const std::function<void(const Tap&)>>> handlers_;
  std::vector<int> spareIds_;  // a tap's list of subscribers, kept for the next
  int next_ = 1;
};

}  // namespace brisolia
