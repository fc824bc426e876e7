#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace brisolia {

class FadeGroup;
class GameObject;
class PreferenceStore;

/// An on/off control with a sliding knob, kept in the preferences under "switch_" + key.
class Switch : public Component {
 public:
  Event<bool> onToggle;    ///< raised after every toggle with the new value
  Ref<FadeGroup> on;       ///< the switched-on look
  Ref<GameObject> button;  ///< the knob
  std::string key;
  bool defaultValue = true;
  bool value = false;
  float offset = 64;

  void Toggle();
  /// Whether the switch `key` is on as stored: what the control shows and what every reader
  /// of the setting (each sound before it plays) goes by. Only a stored 1 is on.
  static bool IsOn(PreferenceStore& preferences, const std::string& key, bool defaultValue = true);
  /// Where the switch `key` is stored.
  static std::string StoredAs(const std::string& key) { return "switch_" + key; }
  /// IsOn by the stored name, made once by a reader that asks every frame.
  static bool IsOnStored(const PreferenceStore& preferences, const std::string& storedAs, bool defaultValue = true);

 protected:
  void Start() override;

 private:
  void Slide(float duration);
};

}  // namespace brisolia
