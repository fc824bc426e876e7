/*
 * Plays numbered song clips in a ring from a random start. FixedUpdate polls the source and, once
 * it falls silent with music enabled, steps index on and starts the next clip; QuietUntil tells
 * when that poll is next worth making. Stop also clears musicEnabled, or its silence would be
 * taken for a song's end.
 */
#include "sound/BackgroundMusic.h"

#include <limits>
#include <string>

#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "sound/Switch.h"

namespace brisolia {

Ref<BackgroundMusic> BackgroundMusic::Singleton;

void BackgroundMusic::Awake() {
  Singleton = this;
  audioSource = gameObject().GetComponent<AudioSource>();
}

void BackgroundMusic::Start() {
  LoadSongs();
  index = Random::Range(0, songsCount);
  musicEnabled = Switch::IsOn(engine().preferences(), "music");
  if (musicEnabled) Play();
}

void BackgroundMusic::LoadSongs() {
  // Files count from 1, the list from 0: index 0 plays Sounds/Music/1.
  for (int n = 1; n <= songsCount; ++n)
    music.push_back(engine().audio().Load("Sounds/Music/" + std::to_string(n), /*streamed=*/true));
}

void BackgroundMusic::Play() {
  musicEnabled = true;
  PlayCurrent();
}

void BackgroundMusic::Stop() {
  musicEnabled = false;
  if (auto* source = audioSource.get()) source->Stop();
}

double BackgroundMusic::QuietUntil(double now) const {
  auto* source = audioSource.get();
  if (!musicEnabled || !source) return std::numeric_limits<double>::infinity();
  // Playing: the next song when this one ends. A real device may play on past that (paused with
  // the window's focus, or late): then it is looked at a few times a second.
  if (source->isPlaying()) return songEnds_ > now ? songEnds_ : now + 0.25;
  return lastEventIndex == index ? std::numeric_limits<double>::infinity() : now;
}

void BackgroundMusic::FixedUpdate() {
  auto* source = audioSource.get();
  if (!musicEnabled || !source || source->isPlaying()) return;
  if (lastEventIndex == index) return;
  // Remembers the song whose end was handled: with four songs, an end at index 3 stores 3 here and
  // wraps index to 0.
  lastEventIndex = index;
  index += 1;
  if (index == static_cast<int>(music.size())) index = 0;
  PlayCurrent();
}

void BackgroundMusic::PlayCurrent() {
  auto* source = audioSource.get();
  if (!source || index < 0 || index >= static_cast<int>(music.size())) return;
  source->PlayOneShot(music[index]);
  // A 180 second clip started at 20 gives 200.
  songEnds_ = engine().time() + music[index]->duration;
}

}  // namespace brisolia
