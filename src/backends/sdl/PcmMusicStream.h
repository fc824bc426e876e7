#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brisolia {

/// A music decoding from the cache (MusicPcmCache) played straight into the mix, for SDL_mixer's
/// music hook. SDL_mixer's own WAV music reads, seeks, passes the samples through a conversion stream
/// and mixes them at the music's volume on every callback; this reads large pieces and scales the
/// samples as SDL's mixing does, so the mix is the same to the bit at a fraction of the work.
class PcmMusicStream {
 public:
  /// Null unless `wavFile` is a whole 16-bit decoding with this rate and these channels.
  static std::unique_ptr<PcmMusicStream> Open(const std::string& wavFile, int rate, int channels);
  ~PcmMusicStream();
  PcmMusicStream(const PcmMusicStream&) = delete;
  PcmMusicStream& operator=(const PcmMusicStream&) = delete;

  /// 0..128, as Mix_VolumeMusic takes it.
  void SetVolume(int volume);
  /// Paused, the song neither plays nor moves on.
  void SetPaused(bool paused);
  /// True once a mix asked for more than the song had left (or the file could not be read on), as
  /// SDL_mixer's music ends.
  bool finished() const;
  /// Moves on by `samples` without playing them (a song taken over midway); past the end, the next
  /// mix ends the song.
  void Skip(uint64_t samples);
  /// Ends the song now.
  void End();

  /// Audio thread: adds the next `bytes` of the song to `stream` (16-bit samples of the output's
  /// byte order), at the volume, clamped as SDL_MixAudioFormat does; past the end it adds nothing.
  void Mix(uint8_t* stream, int bytes);
  /// The hook for Mix_HookMusic: `self` is the stream.
  static void Hook(void* self, uint8_t* stream, int bytes);

 private:
  PcmMusicStream() = default;
  /// Refills the piece; false at the end of the data.
  bool Fill();

  std::FILE* file_ = nullptr;
  uint64_t left_ = 0;           ///< samples of the file not yet read
  std::vector<int16_t> piece_;  ///< read ahead
  size_t at_ = 0, have_ = 0;    ///< next sample in the piece, samples in it
  mutable std::mutex mutex_;    ///< between the audio thread and the one that controls the song
  int volume_ = 128;
  bool paused_ = false, finished_ = false;
};

}  // namespace brisolia
