/*
 * Adds a click sound to the Button on the same object. The first component to start creates the
 * shared AudioSource, and the click listeners play through Singleton rather than through their own
 * component.
 */
#include "sound/ButtonSound.h"

#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "sound/Switch.h"

namespace brisolia {

Ref<ButtonSound> ButtonSound::Singleton;

void ButtonSound::Start() {
  // Also true again once the owner is destroyed, so the next one to start takes over.
  if (!Singleton) {
    Singleton = this;
    auto& player = gameObject().AddComponent<AudioSource>();
    player.clip = engine().audio().Load("Sounds/Button");
    player.playOnAwake = false;
    player.volume = 0.2f;
    player.priority = 200;
    source = &player;
  }
  auto* button = gameObject().GetComponent<Button>();
  if (!button) return;
  button->AddListener([] {
    // Read at every click, so a changed switch counts from the very next one.
    if (!Switch::IsOn(Engine::Current().preferences(), "sounds")) return;
    if (auto* owner = Singleton.get()) owner->Play();
  });
}

void ButtonSound::Play() {
  if (auto* player = source.get()) player->Play();
}

}  // namespace brisolia
