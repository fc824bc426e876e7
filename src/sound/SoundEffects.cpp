/*
 * Loads one clip per effect when the component awakes and plays it through a single audio source
 * that they share; the static Play reaches the component through Singleton, so callers need no
 * reference to it.
 */
#include "sound/SoundEffects.h"

#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "sound/Switch.h"

namespace brisolia {

Ref<SoundEffects> SoundEffects::Singleton;

namespace {
struct Entry {
  const char* path;
  float volume;
};
// By Effect; quieter for the frequent ones.
constexpr Entry kEffects[] = {
    {"Sounds/Bomb", 0.55f},   {"Sounds/Dynamite", 0.45f}, {"Sounds/Spinner", 0.45f},
    {"Sounds/Target", 0.22f}, {"Sounds/Praise", 0.35f},
};
// The table is indexed by the enum's number: a missing row stops the build here, and the rows must
// stay in the enum's order.
static_assert(std::size(kEffects) == static_cast<size_t>(SoundEffects::Effect::kCount));
}  // namespace

const char* SoundEffects::Path(Effect effect) { return kEffects[static_cast<size_t>(effect)].path; }

void SoundEffects::Awake() {
  Singleton = this;
  auto& source = gameObject().AddComponent<AudioSource>();
  source.priority = 160;
  source_ = &source;
  for (size_t i = 0; i < clips_.size(); ++i) clips_[i] = engine().audio().Load(kEffects[i].path);
}

void SoundEffects::Play(Effect effect) {
  auto* self = Singleton.get();
  if (!self || effect == Effect::kCount) return;
  // Read at each call, so a toggle counts from the next sound on.
  if (!Switch::IsOn(self->engine().preferences(), "sounds")) return;
  auto* source = self->source_.get();
  const auto i = static_cast<size_t>(effect);
  if (source && self->clips_[i]) source->PlayOneShot(self->clips_[i], kEffects[i].volume);
}

}  // namespace brisolia
