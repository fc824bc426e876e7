#pragma once
#include <map>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Canvas;
class FadeGroup;
class GameObject;

/// Lifts objects above a dimming layer that covers the rest of the interface.
class Overlay : public Component {
 public:
  static Ref<Overlay> Singleton;
  Ref<Canvas> canvasGUI;
  Ref<FadeGroup> canvasGroup;
  std::map<GameObject*, Ref<GameObject>> parents;  ///< lifted object -> its former parent

  void Show(GameObject& object);
  void Hide(GameObject& object);
  bool IsLifted(const GameObject& object) const;
  /// Keeps the world (the board) above the dimming until the dimming has gone again.
  void LiftWorld();

 protected:
  void Awake() override;

 private:
  void FadeTo(float to, float duration, bool switchOffAtEnd);
  void SwitchOff();
  std::map<GameObject*, Ref<GameObject>> lifted_;  ///< key -> a handle that knows when it is gone
};

}  // namespace brisolia
