#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/SdlAudioDevice.h"
#include "platform/AudioDevice.h"

namespace brisolia {

/// The window's audio device, opened behind the first picture: SDL_mixer is loaded on a thread of its
/// own once the first frame is up, and the output opened on the main thread when it is there. A sound
/// asked for sooner waits for both, so nothing that should be heard is lost.
class DeferredAudioDevice : public AudioDevice {
 public:
  explicit DeferredAudioDevice(SdlAudioOptions options = {});
  ~DeferredAudioDevice() override;
  DeferredAudioDevice(const DeferredAudioDevice&) = delete;
  DeferredAudioDevice& operator=(const DeferredAudioDevice&) = delete;

  /// Starts loading SDL_mixer in the background; once.
  void StartLoading();
  /// Opens the output if the library has loaded meanwhile; cheap otherwise.
  void OpenWhenLoaded();
  /// True once the output is open (or known to be silent).
  bool open() const { return device_ != nullptr; }

  int Play(const AudioClip& clip, float volume, int priority) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) override;
  void SetPaused(bool paused) override;
  /// Handed on to the device, at once or when it opens (music is decoded for the cache meanwhile).
  void Prepare(const AudioClip& clip) override;

 private:
  /// The real device, opened now (waiting for the library) if it is not yet.
  SdlAudioDevice& Device();

  std::thread loader_;
  std::atomic<bool> loaded_{false};
  std::unique_ptr<SdlAudioDevice> device_;
  SdlAudioOptions options_;
  bool paused_ = false;              ///< asked for before the output was open
  std::vector<AudioClip> prepared_;  ///< clips loaded before the output was open
};

}  // namespace brisolia
