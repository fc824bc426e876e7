#include "platform/SoundDuration.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brisolia {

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
    i += 8 + static_cast<size_t>(size) + (size & 1);  // in size_t: 8 + size wraps round in 32 bits
  }
  return 0;
}

}  // namespace

double SoundDuration(const std::vector<unsigned char>& data) {
  double duration = 0;
  if (data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0) duration = WavDuration(data);
  else if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0) duration = OggDuration(data);
  // A sequence that waits for a sound must end: an absurd length counts as unknown.
  if (!(duration > 0) || duration > kMaxSoundDuration) return 0;
  return duration;
}

}  // namespace brisolia
