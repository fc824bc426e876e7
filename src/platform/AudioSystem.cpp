/*
 * Loads clips once per asset path, passes plays to the device and works out how long files last.
 * Without a device, SilentAudioDevice takes over and times voices by the engine's clock, so
 * playing and ending still work without sound.
 */
#include "platform/AudioSystem.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SoundDuration.h"

namespace brisolia {

AudioSystem::AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device)
    : engine_(engine), device_(device ? std::move(device) : std::make_shared<SilentAudioDevice>(engine)) {}

AudioSystem::~AudioSystem() = default;

// The path alone is the key: the first call's `streamed` holds for later ones. A missing file is
// cached too, so it is looked up and warned about once.
std::shared_ptr<AudioClip> AudioSystem::Load(const std::string& assetPath, bool streamed) {
  auto it = clips_.find(assetPath);
  if (it != clips_.end()) return it->second;
  auto clip = std::make_shared<AudioClip>();
  clip->path = assetPath;
  clip->streamed = streamed;
  if (auto file = engine_.assets().Resolve(assetPath, {".ogg", ".wav"})) {
    clip->file = file->string();
    clip->duration = ReadDuration(clip->file);
    device_->Prepare(*clip);
  } else {
    Log::Warn("audio: no sound file for '", assetPath, "'");
  }
  clips_[assetPath] = clip;
  return clip;
}

int AudioSystem::Play(const AudioClip& clip, float volume, int priority) {
  // Recorded before the file check, so a clip without a file is listed as well.
  if (recordPlays_) played_.push_back({clip.path, volume, engine_.time()});
  if (clip.file.empty()) return 0;
  return device_->Play(clip, volume, priority);
}

void AudioSystem::Stop(int voice) {
  if (voice > 0) device_->Stop(voice);
}

bool AudioSystem::IsPlaying(int voice) { return voice > 0 && device_->IsPlaying(voice); }

double AudioSystem::ReadDuration(const std::string& file) {
  // Every engine of a process loads the same clips (tests and the balance bot make many): a file
  // is read once while it stays unchanged.
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::filesystem::file_time_type, double>> known;
  std::error_code ec;
  // The time is taken before reading: a file rewritten meanwhile no longer matches its stamp and
  // is read again on the next call. If the time cannot be read, the cache is neither used nor
  // filled.
  const auto stamp = std::filesystem::last_write_time(file, ec);
  // Held through the read, so a second thread waits for the result instead of reading the same
  // file.
  std::lock_guard lock(mutex);
  if (auto it = known.find(file); !ec && it != known.end() && it->second.first == stamp) return it->second.second;
  const double duration = ReadDurationUncached(file);
  if (!ec) known[file] = {stamp, duration};
  return duration;
}

double AudioSystem::ReadDurationUncached(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double duration = SoundDuration(data);
  if (duration == 0 && !data.empty()) Log::Warn("audio: cannot tell how long ", file, " lasts");
  return duration;
}

int SilentAudioDevice::Play(const AudioClip& clip, float, int) {
  // Only the voices still sounding are kept: a bot plays for hours, and the music asks every step.
  const double now = engine_.time();
  std::erase_if(ends_, [now](const auto& voice) { return voice.second <= now; });
  int id = next_++;
  // A 2 second clip started at 10 ends at 12 and no longer counts as playing at 12 exactly. With
  // duration 0 it has ended at once.
  ends_[id] = now + clip.duration;
  return id;
}

bool SilentAudioDevice::IsPlaying(int voice) {
  auto it = ends_.find(voice);
  return it != ends_.end() && engine_.time() < it->second;
}

}  // namespace brisolia
