#include "backends/sdl/PcmMusicStream.h"

#include <SDL.h>

#include <algorithm>

#include "backends/sdl/MusicPcmCache.h"

namespace brisolia {

namespace {
constexpr long kHeader = 44;          // the canonical header MusicPcmCache writes
constexpr size_t kPiece = 64 * 1024;  // samples a read: one read in about 0.7 s of stereo music

uint32_t Get(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
/// As SDL_MixAudioFormat mixes 16-bit samples: scaled, truncated toward zero, added, clamped (the
/// build makes vector code of it: it runs on every callback).
void MixSamples(int16_t* out, const int16_t* in, size_t n, int volume) {
  for (size_t i = 0; i < n; ++i) {
    const int sample = out[i] + in[i] * volume / SDL_MIX_MAXVOLUME;
    out[i] = static_cast<int16_t>(std::clamp(sample, -32768, 32767));
  }
}

}  // namespace

std::unique_ptr<PcmMusicStream> PcmMusicStream::Open(const std::string& wavFile, int rate, int channels) {
  // The samples go into the mix as they lie in the file: little-endian, as the output takes them here.
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN || !MusicPcmCache::IsWhole(wavFile)) return nullptr;
  std::FILE* file = std::fopen(wavFile.c_str(), "rb");
  if (!file) return nullptr;
  unsigned char h[kHeader];
  if (std::fread(h, 1, kHeader, file) != kHeader || static_cast<int>(Get(h + 22, 2)) != channels ||
      static_cast<int>(Get(h + 24, 4)) != rate) {
    std::fclose(file);
    return nullptr;
  }
  std::unique_ptr<PcmMusicStream> stream(new PcmMusicStream);
  stream->file_ = file;
  stream->left_ = Get(h + 40, 4) / 2;
  stream->piece_.resize(kPiece);
  return stream;
}

PcmMusicStream::~PcmMusicStream() {
  if (file_) std::fclose(file_);
}

void PcmMusicStream::SetVolume(int volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(volume, 0, SDL_MIX_MAXVOLUME);
}

void PcmMusicStream::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool PcmMusicStream::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void PcmMusicStream::Skip(uint64_t samples) {
  std::lock_guard lock(mutex_);
  const uint64_t inPiece = std::min<uint64_t>(samples, have_ - at_);
  at_ += static_cast<size_t>(inPiece);
  samples -= inPiece;
  if (samples == 0) return;
  samples = std::min(samples, left_);
  // Whole samples only: the file's position stays on a sample, as Fill reads them.
  if (std::fseek(file_, static_cast<long>(samples * 2), SEEK_CUR) != 0) samples = left_;
  left_ -= samples;
}

void PcmMusicStream::End() {
  std::lock_guard lock(mutex_);
  finished_ = true;
}

bool PcmMusicStream::Fill() {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, piece_.size()));
  have_ = want ? std::fread(piece_.data(), 2, want, file_) : 0;
  at_ = 0;
  left_ = have_ == want ? left_ - have_ : 0;  // a short read ends the song
  return have_ > 0;
}

void PcmMusicStream::Mix(uint8_t* stream, int bytes) {
  std::lock_guard lock(mutex_);
  if (paused_ || finished_) return;
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t n = static_cast<size_t>(bytes) / 2;
  const int volume = volume_;
  while (n > 0) {
    if (at_ == have_ && !Fill()) {
      finished_ = true;
      return;
    }
    const size_t take = std::min(n, have_ - at_);
    MixSamples(out, piece_.data() + at_, take, volume);
    out += take;
    at_ += take;
    n -= take;
  }
}

void PcmMusicStream::Hook(void* self, uint8_t* stream, int bytes) {
  static_cast<PcmMusicStream*>(self)->Mix(stream, bytes);
}

}  // namespace brisolia
