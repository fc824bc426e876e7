#pragma once
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class AudioSource;

/// Plays the songs one after another, endlessly, from a random first one.
class BackgroundMusic : public Component {
 public:
  static Ref<BackgroundMusic> Singleton;
  int songsCount = 4;
  Ref<AudioSource> audioSource;
  std::vector<std::shared_ptr<AudioClip>> music;
  int lastEventIndex = -1;
  int index = 0;
  bool musicEnabled = false;

  /// Restarts the current song from its beginning.
  void Play();
  void Stop();

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;

 private:
  void LoadSongs();
  void PlayCurrent();
  double songEnds_ = 0;  // game time the current song ends (its clip's duration)
};

}  // namespace brisolia
