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

namespace brisolia {

AudioSystem::AudioSystem(Engine& engine, std::shared_ptr<AudioDevice> device)
    : engine_(engine), device_(device ? std::move(device) : std::make_shared<SilentAudioDevice>(engine)) {}

AudioSystem::~AudioSystem() = default;

std::shared_ptr<AudioClip> AudioSystem::Load(const std::string& assetPath, bool streamed) {
  auto it = clips_.find(assetPath);
  if (it != clips_.end()) return it->second;
  auto clip = std::make_shared<AudioClip>();
  clip->path = assetPath;
  clip->streamed = streamed;
  if (auto file = engine_.assets().Resolve(assetPath, {".ogg", ".wav"})) {
    clip->file = file->string();
    clip->duration = ReadDuration(clip->file);
  } else {
    Log::Warn("audio: no sound file for '", assetPath, "'");
  }
  clips_[assetPath] = clip;
  return clip;
}

int AudioSystem::Play(const AudioClip& clip, float volume, int priority) {
  played_.push_back({clip.path, volume, engine_.time()});
  if (clip.file.empty()) return 0;
  return device_->Play(clip, volume, priority);
}

void AudioSystem::Stop(int voice) {
  if (voice > 0) device_->Stop(voice);
}

bool AudioSystem::IsPlaying(int voice) { return voice > 0 && device_->IsPlaying(voice); }

namespace {

double OggDuration(const std::vector<unsigned char>& data) {
  // Sample rate from the Vorbis identification header, length from the last page's granule position.
  static const unsigned char vorbis[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
  auto id = std::search(data.begin(), data.end(), std::begin(vorbis), std::end(vorbis));
  if (id == data.end() || data.end() - id < 16) return 0;
  size_t at = static_cast<size_t>(id - data.begin()) + 12;
  uint32_t rate = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
  if (rate == 0) return 0;
  for (size_t i = data.size() >= 14 ? data.size() - 14 : 0; i > 0; --i) {
    if (std::memcmp(&data[i], "OggS", 4) == 0) {
      uint64_t granule = 0;
      for (int b = 7; b >= 0; --b) granule = granule << 8 | data[i + 6 + b];
      return static_cast<double>(granule) / rate;
    }
  }
  return 0;
}

double WavDuration(const std::vector<unsigned char>& data) {
  auto u32 = [&](size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
  };
  uint32_t byteRate = 0;
  for (size_t i = 12; i + 8 <= data.size();) {
    uint32_t size = u32(i + 4);
    if (std::memcmp(&data[i], "fmt ", 4) == 0 && i + 20 <= data.size()) byteRate = u32(i + 16);
    if (std::memcmp(&data[i], "data", 4) == 0) return byteRate ? static_cast<double>(size) / byteRate : 0;
    i += 8 + size + (size & 1);
  }
  return 0;
}

}  // namespace

double AudioSystem::ReadDuration(const std::string& file) {
  // Every engine of a process loads the same clips (tests and the balance bot make many): a file
  // is read once while it stays unchanged.
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::filesystem::file_time_type, double>> known;
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(file, ec);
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
  if (data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0) return WavDuration(data);
  if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) return OggDuration(data);
  return 0;
}

int SilentAudioDevice::Play(const AudioClip& clip, float, int) {
  int id = next_++;
  ends_[id] = engine_.time() + clip.duration;
  return id;
}

bool SilentAudioDevice::IsPlaying(int voice) {
  auto it = ends_.find(voice);
  return it != ends_.end() && engine_.time() < it->second;
}

}  // namespace brisolia
