#pragma once
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Component.h"

namespace brisolia {

/// A sound player on an object. Its voices stop when it goes away.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  int priority = 128;  ///< 0 most important, 256 least
  bool playOnAwake = false;

  /// Plays `clip` from its start (stopping what Play started before).
  void Play();
  /// Plays a clip on top of whatever plays.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  /// Stops everything this source plays, one-shots too.
  void Stop();
  /// True while any of its voices sounds.
  bool isPlaying();

 protected:
  void Awake() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  int main_ = 0;
  std::vector<int> voices_;
};

}  // namespace brisolia
