#pragma once
#include <string>

namespace brisolia {

/// A sound clip by asset path. Duration is read from the file when the clip is loaded.
struct AudioClip {
  std::string path;       ///< asset path, "Sounds/Button"
  std::string file;       ///< resolved file on disk, empty when missing
  double duration = 0;    ///< seconds; 0 when unknown
  bool streamed = false;  ///< long music: streamed, not decoded into memory
};

/// Plays clips on voices. Ids are > 0; 0 means nothing was played.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int Play(const AudioClip& clip, float volume, int priority) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) = 0;
  /// Holds every voice where it is (a paused voice still counts as playing), or lets them go on.
  virtual void SetPaused(bool /*paused*/) {}
  /// A clip was loaded and will be played: a device may get it ready meanwhile.
  virtual void Prepare(const AudioClip& /*clip*/) {}
};

}  // namespace brisolia
