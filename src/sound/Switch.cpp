/*
 * Keeps an on/off setting as a stored integer and moves the control's knob and look to match; the
 * static readers answer from the preferences alone, so code that has no Switch object can ask too.
 */
#include "sound/Switch.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "platform/ui/FadeGroup.h"

namespace brisolia {

namespace {
constexpr float kStartTime = 0.001f;
constexpr float kToggleTime = 0.36f;
}  // namespace

void Switch::Start() {
  value = IsOn(engine().preferences(), key, defaultValue);
  Slide(kStartTime);
}

bool Switch::IsOn(PreferenceStore& preferences, const std::string& key, bool defaultValue) {
  return IsOnStored(preferences, StoredAs(key), defaultValue);
}

bool Switch::IsOnStored(const PreferenceStore& preferences, const std::string& storedAs, bool defaultValue) {
  // With nothing stored, the default goes in as 1 or 0 and so decides; a stored 2 reads as off.
  return preferences.GetInt(storedAs, defaultValue ? 1 : 0) == 1;
}

void Switch::Toggle() {
  // A choice that cannot be kept is not made (the player is told the change was undone).
  if (!engine().preferences().SetInt("switch_" + key, value ? 0 : 1)) return;
  // Flipped before Slide and the event, which both use the new value.
  value = !value;
  Slide(kToggleTime);
  if (!onToggle.empty()) onToggle(value);
}

void Switch::Slide(float duration) {
  if (auto* knob = button.get()) Tween::LocalMoveX(*knob, value ? offset : -offset, duration);
  if (auto* look = on.get()) Tween::Fade(*look, value ? 1.f : 0.f, duration);
}

}  // namespace brisolia
