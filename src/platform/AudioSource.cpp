/*
 * Starts clips on the engine's audio system and remembers their voice ids, so that Stop can end
 * them all. main_ is the voice Play replaces; one-shots are only in voices_.
 */
#include "platform/AudioSource.h"

#include <algorithm>

#include "platform/AudioSystem.h"
#include "platform/Engine.h"

namespace brisolia {

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  if (!clip) return;
  auto& audio = engine().audio();
  if (main_) audio.Stop(main_);
  // The old id goes even if the new play returns 0, which is never stored in voices_.
  std::erase(voices_, main_);
  main_ = audio.Play(*clip, volume, priority);
  if (main_) voices_.push_back(main_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  int voice = engine().audio().Play(*oneShot, volume * volumeScale, priority);
  if (voice) voices_.push_back(voice);
}

void AudioSource::Stop() {
  // Also reached from OnDisable and OnDestroy, possibly with no current engine.
  if (!Engine::HasCurrent()) return;
  auto& audio = engine().audio();
  for (int v : voices_) audio.Stop(v);
  voices_.clear();
  main_ = 0;
}

bool AudioSource::isPlaying() {
  auto& audio = engine().audio();
  std::erase_if(voices_, [&](int v) { return !audio.IsPlaying(v); });
  return !voices_.empty();
}

}  // namespace brisolia
