#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"

namespace brisolia {

class Engine;

/// Loads clips by asset path and plays them on the device (silence when there is none).
/// While recording is on (tests turn it on), every play is recorded.
class AudioSystem {
 public:
  AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device);
  ~AudioSystem();

  /// A clip by asset path ("Sounds/Button"); a missing file gives a silent clip.
  /// The clip at `assetPath`, made once. A streamed clip (long music) is played from its file
  /// instead of being decoded into memory; the caller knows which kind it asks for.
  std::shared_ptr<AudioClip> Load(const std::string& assetPath, bool streamed = false);

  int Play(const AudioClip& clip, float volume, int priority);
  void Stop(int voice);
  bool IsPlaying(int voice);

  struct PlayRecord {
    std::string path;
    float volume;
    double time;
  };
  const std::vector<PlayRecord>& played() const { return played_; }
  void ClearPlayed() { played_.clear(); }
  /// Off by default: a long session would otherwise keep every play it ever made.
  void RecordPlays(bool on) { recordPlays_ = on; }

  /// Length in seconds of an OGG Vorbis or WAV file; 0 when it cannot be read.
  static double ReadDuration(const std::string& file);

 private:
  static double ReadDurationUncached(const std::string& file);
  Engine& engine_;
  std::shared_ptr<AudioDevice> device_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::vector<PlayRecord> played_;
  bool recordPlays_ = false;
};

/// Plays on the game clock without making a sound: a voice lasts its clip's duration.
class SilentAudioDevice : public AudioDevice {
 public:
  explicit SilentAudioDevice(Engine& engine) : engine_(engine) {}
  int Play(const AudioClip& clip, float volume, int priority) override;
  void Stop(int voice) override { ends_.erase(voice); }
  bool IsPlaying(int voice) override;

 private:
  Engine& engine_;
  std::map<int, double> ends_;
  int next_ = 1;
};

}  // namespace brisolia
