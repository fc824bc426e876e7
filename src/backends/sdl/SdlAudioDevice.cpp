#include "backends/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "backends/sdl/PcmMusicStream.h"
#include "backends/sdl/SdlMixerLibrary.h"
#include "platform/Log.h"

namespace brisolia {

struct SdlAudioDevice::ChunkHandle {
  Mix_Chunk* chunk = nullptr;
  ~ChunkHandle() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

struct SdlAudioDevice::MusicHandle {
  Mix_Music* music = nullptr;
  ~MusicHandle() {
    if (music) Mix_FreeMusic(music);
  }
};

/// A song that started before its decoding was in the cache: SDL_mixer decodes it as it plays, and the
/// frames it has played are counted after each mix (audio thread), so the decoding, once whole, goes
/// on from the very next sample and the Vorbis decoder stops.
struct SdlAudioDevice::Handover {
  std::string file;  ///< the Vorbis file
  int volume = MIX_MAX_VOLUME;
  unsigned seen = 0;  ///< decodings finished when the cache was last looked at
  int frameBytes = 4, channels = 2;
  std::atomic<uint64_t> frames{0};   ///< played by SDL_mixer so far
  std::atomic<bool> ended{false};    ///< SDL_mixer's song ran out
  PcmMusicStream* stream = nullptr;  ///< set before the hook goes in
  bool begun = false;                ///< audio thread: SDL_mixer's song was seen playing
  bool started = false;              ///< audio thread: the stream has been placed

  /// After every mix: what SDL_mixer's music played in it.
  static void SDLCALL Count(int, void*, int bytes, void* self) {
    auto* h = static_cast<Handover*>(self);
    if (!Mix_PlayingMusic()) {
      if (h->begun) h->ended.store(true, std::memory_order_relaxed);  // not before it began
      return;
    }
    h->begun = true;
    if (!Mix_PausedMusic())
      h->frames.fetch_add(static_cast<uint64_t>(bytes / h->frameBytes), std::memory_order_relaxed);
  }
  /// The music hook from the hand-over on: the first mix places the stream where SDL_mixer's song was
  /// after the last mix it played (the hook goes in between two mixes).
  static void SDLCALL Mix(void* self, Uint8* out, int bytes) {
    auto* h = static_cast<Handover*>(self);
    if (!h->started) {
      h->started = true;
      if (h->ended.load(std::memory_order_relaxed)) h->stream->End();
      else h->stream->Skip(h->frames.load(std::memory_order_relaxed) * static_cast<uint64_t>(h->channels));
    }
    h->stream->Mix(out, bytes);
  }
};

namespace {
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

SdlAudioDevice::SdlAudioDevice(SdlAudioOptions options) : musicCache_(std::move(options.musicCacheDir)) {
  if (!SdlMixerLibrary::Load()) {
    Log::Warn("audio: cannot load SDL_mixer (", SDL_GetError(), "); playing silence");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("audio: no output (", SDL_GetError(), "); playing silence");
    return;
  }
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) Log::Warn("audio: no OGG decoder: ", Mix_GetError());
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, options.bufferFrames) != 0) {
    Log::Warn("audio: cannot open output (", Mix_GetError(), "); playing silence");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate_, &format, &outputChannels_))
    Log::Info("audio: ", rate_, " Hz, ", outputChannels_, " channels, through ", SDL_GetCurrentAudioDriver());
  if (format != AUDIO_S16LSB) rate_ = outputChannels_ = 0;  // decodings are mixed in straight only as they lie
  silent_ = false;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (silent_) return;
  Mix_HaltChannel(-1);
  HaltMusic();
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::WarnOnce(const std::string& file, const std::string& why) {
  if (warned_[file]) return;
  warned_[file] = true;
  Log::Warn("audio: cannot load '", file, "': ", why);
}

int SdlAudioDevice::PlaySilently(double duration) {
  // Voices nobody asks about again would pile up; drop the finished ones now and then.
  if (silentVoices_.size() > 64)
    std::erase_if(silentVoices_, [now = Clock::now()](auto& v) { return v.second <= now; });
  const int voice = nextVoice_++;
  const auto length =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, duration)));
  silentVoices_[voice] = Clock::now() + length;
  return voice;
}

int SdlAudioDevice::Play(const AudioClip& clip, float volume, int priority) {
  if (silent_) return PlaySilently(clip.duration);
  if (clip.file.empty()) {
    WarnOnce(clip.path, "no file");
    return PlaySilently(clip.duration);
  }
  return clip.streamed ? PlayMusic(clip, volume) : PlayChunk(clip, volume, priority);
}

void SdlAudioDevice::HaltMusic() {
  Mix_HaltMusic();
  music_.reset();
  if (stream_) {
    Mix_HookMusic(nullptr, nullptr);  // returns once the mix is out of the hook
    stream_.reset();
  }
  if (handover_ && !handover_->stream) Mix_UnregisterEffect(MIX_CHANNEL_POST, &Handover::Count);
  handover_.reset();
  musicVoice_ = 0;
}

void SdlAudioDevice::TakeOverMusic() {
  if (!handover_ || handover_->stream || musicCache_.decoded() == handover_->seen) return;
  handover_->seen = musicCache_.decoded();
  const std::string pcm = musicCache_.Find(handover_->file);
  auto stream = pcm.empty() ? nullptr : PcmMusicStream::Open(pcm, rate_, outputChannels_);
  if (!stream) return;
  stream->SetVolume(handover_->volume);
  stream->SetPaused(paused_);
  handover_->stream = stream.get();
  handover_->channels = outputChannels_;
  Mix_HookMusic(&Handover::Mix, handover_.get());
  // From the next mix on only the hook plays: SDL_mixer's song can go.
  Mix_HaltMusic();
  Mix_UnregisterEffect(MIX_CHANNEL_POST, &Handover::Count);
  music_.reset();
  stream_ = std::move(stream);
}

int SdlAudioDevice::PlayMusic(const AudioClip& clip, float volume) {
  HaltMusic();
  Mix_Music* music = nullptr;
  // Samples read from disk cost next to nothing to play; the Vorbis decoder runs until they are there.
  const std::string pcm = musicCache_.Find(clip.file);
  const bool waiting = pcm.empty() && musicCache_.caching();
  if (!pcm.empty()) {
    if (auto stream = PcmMusicStream::Open(pcm, rate_, outputChannels_)) {
      stream->SetVolume(MixVolume(volume));
      stream_ = std::move(stream);
      Mix_HookMusic(&PcmMusicStream::Hook, stream_.get());
      musicVoice_ = nextVoice_++;
      return musicVoice_;
    }
    if (SDL_RWops* rw = SDL_RWFromFile(pcm.c_str(), "rb")) music = Mix_LoadMUS_RW(rw, 1);
    if (!music) Log::Warn("audio: cannot stream '", pcm, "' (", Mix_GetError(), "); decoding '", clip.file, "'");
  }
  SDL_RWops* rw = music ? nullptr : SDL_RWFromFile(clip.file.c_str(), "rb");
  if (!music) music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!music) {
    WarnOnce(clip.file, SDL_GetError());
    return PlaySilently(clip.duration);
  }
  music_ = std::make_unique<MusicHandle>();
  music_->music = music;
  Mix_VolumeMusic(MixVolume(volume));
  // Decoded into the cache meanwhile, the song is handed over to the decoding (TakeOverMusic).
  if (waiting && rate_ > 0 && outputChannels_ > 0) {
    auto handover = std::make_unique<Handover>();
    handover->file = clip.file;
    handover->volume = MixVolume(volume);
    handover->seen = musicCache_.decoded();
    handover->frameBytes = 2 * outputChannels_;
    if (Mix_RegisterEffect(MIX_CHANNEL_POST, &Handover::Count, nullptr, handover.get()) != 0)
      handover_ = std::move(handover);
  }
  if (Mix_PlayMusic(music, 0) != 0) {
    Log::Warn("audio: cannot play '", clip.file, "': ", Mix_GetError());
    HaltMusic();
    return PlaySilently(clip.duration);
  }
  musicVoice_ = nextVoice_++;
  return musicVoice_;
}

SdlAudioDevice::ChunkHandle* SdlAudioDevice::LoadChunk(const std::string& file) {
  auto it = chunks_.find(file);
  if (it != chunks_.end()) return it->second.get();
  std::unique_ptr<ChunkHandle> handle;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");  // opened here so a missing file says so
  if (Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr) {
    handle = std::make_unique<ChunkHandle>();
    handle->chunk = chunk;
  } else {
    WarnOnce(file, SDL_GetError());
  }
  return chunks_.emplace(file, std::move(handle)).first->second.get();  // a failure is cached too: tried once
}

int SdlAudioDevice::PickChannel(int priority) {
  int victim = -1;
  for (int c = 0; c < kChannels; ++c) {
    if (!Mix_Playing(c)) return c;
    // The least important voice, and of those the oldest, is the one to give way.
    if (victim < 0 || channels_[c].priority > channels_[victim].priority ||
        (channels_[c].priority == channels_[victim].priority && channels_[c].voice < channels_[victim].voice))
      victim = c;
  }
  if (victim >= 0 && priority <= channels_[victim].priority) {
    Mix_HaltChannel(victim);
    return victim;
  }
  return -1;
}

int SdlAudioDevice::PlayChunk(const AudioClip& clip, float volume, int priority) {
  ChunkHandle* handle = LoadChunk(clip.file);
  if (!handle) return PlaySilently(clip.duration);
  const int channel = PickChannel(priority);
  if (channel < 0) return 0;  // every channel holds something more important
  Mix_Volume(channel, MixVolume(volume));
  if (Mix_PlayChannel(channel, handle->chunk, 0) < 0) {
    Log::Warn("audio: cannot play '", clip.file, "': ", Mix_GetError());
    return 0;
  }
  const int voice = nextVoice_++;
  channels_[channel] = {voice, priority};
  return voice;
}

void SdlAudioDevice::Stop(int voice) {
  if (voice <= 0) return;
  if (silentVoices_.erase(voice)) return;
  if (silent_) return;
  if (voice == musicVoice_) {
    HaltMusic();
    return;
  }
  for (int c = 0; c < kChannels; ++c)
    if (channels_[c].voice == voice) {
      Mix_HaltChannel(c);
      channels_[c].voice = 0;
    }
}

bool SdlAudioDevice::IsPlaying(int voice) {
  if (voice <= 0) return false;
  if (auto it = silentVoices_.find(voice); it != silentVoices_.end()) {
    if (Clock::now() < it->second) return true;
    silentVoices_.erase(it);
    return false;
  }
  if (silent_) return false;
  if (voice == musicVoice_) TakeOverMusic();
  if (voice == musicVoice_) return stream_ ? !stream_->finished() : Mix_PlayingMusic() != 0;
  for (int c = 0; c < kChannels; ++c)
    if (channels_[c].voice == voice) return Mix_Playing(c) != 0;
  return false;
}

void SdlAudioDevice::Prepare(const AudioClip& clip) {
  if (!silent_ && clip.streamed && !clip.file.empty()) musicCache_.Prepare(clip.file);
}

void SdlAudioDevice::SetPaused(bool paused) {
  if (silent_) return;
  paused_ = paused;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
  if (stream_) stream_->SetPaused(paused);
}

}  // namespace brisolia
