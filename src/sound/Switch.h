#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace brisolia {

class FadeGroup;
class GameObject;

/// An on/off control with a sliding knob, kept in the preferences under "switch_" + key.
class Switch : public Component {
 public:
  Event<bool> onToggle;  ///< raised after every toggle with the new value
  Ref<FadeGroup> on;     ///< the switched-on look
  Ref<GameObject> button;  ///< the knob
  std::string key;
  bool defaultValue = true;
  bool value = false;
  float offset = 64;

  void Toggle();

 protected:
  void Start() override;

 private:
  void Slide(float duration);
};

}  // namespace brisolia
