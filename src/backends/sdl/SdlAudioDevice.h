#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "backends/sdl/MusicPcmCache.h"
#include "platform/AudioDevice.h"

namespace brisolia {

/// Sound through SDL_mixer: effects on 16 channels with priority stealing, music streamed one at a time.
/// When no audio output can be opened it stays silent but keeps time, so a voice "plays" for its
/// clip's duration and music chaining still works. Music is streamed from its decoding in
/// `musicCacheDir` once that is there (see MusicPcmCache), mixed in through SDL_mixer's music hook
/// when it has the output's format (PcmMusicStream). A song that began before its decoding was
/// there is handed over to it once it is, at the sample it had reached.
class PcmMusicStream;

/// How to open the output.
struct SdlAudioOptions {
  /// Where music decoded to PCM is kept across starts; empty keeps none.
  std::string musicCacheDir;
  /// Sample frames the output is fed at a time: a sound starts up to one buffer late, and the mixing
  /// thread wakes once a buffer (2048 at 44.1 kHz: 46 ms, 22 wakes a second). A power of two. Half that
  /// starts a tap's sound 23 ms sooner but doubles what an idle menu with music costs in wakes.
  int bufferFrames = kDefaultBufferFrames;
  static constexpr int kDefaultBufferFrames = 2048;
};

class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr int kChannels = 16;
  explicit SdlAudioDevice(SdlAudioOptions options = {});
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  /// volume 0..1; priority 0 is the most important, 256 the least.
  int Play(const AudioClip& clip, float volume, int priority) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void SetPaused(bool paused) override;
  void Prepare(const AudioClip& clip) override;

  /// True when the output could not be opened and everything is timed silence.
  bool silent() const { return silent_; }

 private:
  struct Channel {
    int voice = 0;
    int priority = 0;
  };
  using Clock = std::chrono::steady_clock;

  int PlaySilently(double duration);
  int PlayMusic(const AudioClip& clip, float volume);
  void HaltMusic();
  /// Hands a song SDL_mixer decodes over to its cached decoding once that is whole, at the sample.
  void TakeOverMusic();
  int PlayChunk(const AudioClip& clip, float volume, int priority);
  int PickChannel(int priority);
  struct ChunkHandle;
  ChunkHandle* LoadChunk(const std::string& file);
  void WarnOnce(const std::string& file, const std::string& why);

  bool silent_ = true;
  int nextVoice_ = 1;
  Channel channels_[kChannels];
  std::map<std::string, std::unique_ptr<ChunkHandle>> chunks_;  ///< by file; null handle = failed to load
  struct MusicHandle;
  std::unique_ptr<MusicHandle> music_;      ///< the one streamed song loaded now, through SDL_mixer
  std::unique_ptr<PcmMusicStream> stream_;  ///< or the one mixed in through the music hook
  struct Handover;
  std::unique_ptr<Handover> handover_;  ///< while a song plays from its Vorbis file, waiting for its decoding
  bool paused_ = false;
  int rate_ = 0, outputChannels_ = 0;  ///< the output's, when its samples are 16-bit little-endian
  int musicVoice_ = 0;
  MusicPcmCache musicCache_;
  std::map<int, Clock::time_point> silentVoices_;  ///< voices that only keep time
  std::map<std::string, bool> warned_;
};

}  // namespace brisolia
