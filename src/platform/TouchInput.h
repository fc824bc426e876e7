#pragma once
#include <functional>
#include <map>

#include "platform/Vec.h"

namespace brisolia {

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
  /// Delivers a tap at a window pixel: the topmost button under it is clicked, then every
  /// subscriber hears the tap with the over-interface flag.
  void DeliverTap(Vec2 pixel);

 private:
  Engine& engine_;
  std::map<int, std::function<void(const Tap&)>> handlers_;
  int next_ = 1;
};

}  // namespace brisolia
