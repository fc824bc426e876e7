/*
 * Checks PcmMusicStream, which mixes a WAV of 16-bit samples into an output buffer, against SDL's
 * own mixing, first alone and then inside a running mixer. The earlier tests write seeded noise to
 * a WAV, open it and call Mix by hand, comparing the result with the samples themselves or with
 * SDL_MixAudioFormat. The last two open the audio output: its thread appends finished mixes to a
 * Recorder, while the test thread waits on the recorder's condition variable before it compares.
 * The callbacks get raw pointers, so they are unhooked before the recorder or stream behind them
 * goes away.
 */
#include "backends/sdl/PcmMusicStream.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "backends/sdl/MusicPcmCache.h"
#include "backends/sdl/SdlAudioDevice.h"

namespace brisolia {
namespace {

namespace fs = std::filesystem;

// Writes the low `bytes` bytes of v, lowest first, as WAV headers need whatever the host's byte
// order: 44100 (0xAC44) in four bytes comes out as 44 AC 00 00.
void Put(std::ofstream& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xff));
}

/// A decoding as MusicPcmCache writes it: the canonical header, then the samples.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the other 36 of the 44 header bytes
  // plus the data: 4096 samples give 8192 bytes of data, 8228 here and a file of 8236.
  Put(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(channels), 2);
  Put(out, static_cast<uint32_t>(rate), 4);
  Put(out, static_cast<uint32_t>(rate * channels * 2), 4);
  Put(out, static_cast<uint32_t>(channels * 2), 2);
  Put(out, 16, 2);
  out.write("data", 4);
  Put(out, data, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
}

/// Loud noise with the extremes in it, so scaling and clamping both show.
std::vector<int16_t> Noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> out(n);
  for (auto& s : out) s = static_cast<int16_t>(sample(random));
  // The bound keeps all four writes inside the vector, so fewer than four samples get no extremes.
  // As i starts at 0, longer noise begins with 32767, a sample that is not silent even when scaled
  // down.
  for (size_t i = 0; i + 3 < n; i += 997) {
    out[i] = 32767;
    out[i + 1] = -32768;
    out[i + 2] = -1;
    out[i + 3] = 1;
  }
  return out;
}

class PcmMusicStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files;
    // within one process TearDown empties the place for the next test.
    dir_ = fs::temp_directory_path() / ("brisolia-pcm-stream-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(PcmMusicStreamTest, MixesAsSdlMixesTheSamplesAtTheMusicVolume) {
  const auto song = Noise(44100 * 2 * 3 + 6, 7);  // three seconds and a little, longer than a piece
  WriteWav(Path("song.wav"), song, 2, 44100);
  // Full volume, one that needs rounding, the smallest that sounds, and silence, at which the mix
  // underneath must come out untouched.
  for (int volume : {128, 77, 1, 0}) {
    SCOPED_TRACE("volume " + std::to_string(volume));
    auto stream = PcmMusicStream::Open(Path("song.wav"), 44100, 2);
    ASSERT_TRUE(stream);
    stream->SetVolume(volume);
    // Mixes of changing sizes over a mix that is not silent, as the effects' channels may leave it.
    const auto under = Noise(song.size() + 4096, 11);
    size_t at = 0;
    for (int round = 0; at < song.size(); ++round) {
      // The sizes go round 2048, 4094 and 6 samples, all even so that a mix holds whole stereo
      // frames, and the last one shrinks to what is left. Their sum, 6148, does not divide a power
      // of two, so reads inside the stream end at shifting places in a mix.
      const size_t n = std::min<size_t>(song.size() - at, round % 3 == 0 ? 2048 : round % 3 == 1 ? 4094 : 6);
      std::vector<int16_t> ours(under.begin() + static_cast<long>(at), under.begin() + static_cast<long>(at + n));
      std::vector<int16_t> sdls = ours;
      stream->Mix(reinterpret_cast<uint8_t*>(ours.data()), static_cast<int>(n * 2));
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(sdls.data()), reinterpret_cast<const Uint8*>(song.data() + at),
                         AUDIO_S16LSB, static_cast<Uint32>(n * 2), volume);
      ASSERT_EQ(0, std::memcmp(ours.data(), sdls.data(), n * 2)) << "at sample " << at;
      at += n;
    }
    // The end is noticed only by a mix that asks for more than there is; playing exactly the last
    // sample does not yet finish the song.
    EXPECT_FALSE(stream->finished()) << "every sample played, none asked for past the end yet";
    std::vector<int16_t> past(64, 5);
    stream->Mix(reinterpret_cast<uint8_t*>(past.data()), 128);
    EXPECT_TRUE(stream->finished());
    EXPECT_EQ(past, std::vector<int16_t>(64, 5)) << "past the end nothing is added";
  }
}

TEST_F(PcmMusicStreamTest, PausedItNeitherPlaysNorMovesOn) {
  const auto song = Noise(4096, 3);
  WriteWav(Path("song.wav"), song, 2, 44100);
  auto stream = PcmMusicStream::Open(Path("song.wav"), 44100, 2);
  ASSERT_TRUE(stream);
  std::vector<int16_t> mix(1024, 0);
  stream->SetPaused(true);
  stream->Mix(reinterpret_cast<uint8_t*>(mix.data()), 2048);
  EXPECT_EQ(mix, std::vector<int16_t>(1024, 0));
  stream->SetPaused(false);
  stream->Mix(reinterpret_cast<uint8_t*>(mix.data()), 2048);
  // No volume was set, so the samples must come through unscaled onto the silent buffer. Had the
  // paused mix moved the position, this would start 1024 samples late.
  EXPECT_EQ(mix, std::vector<int16_t>(song.begin(), song.begin() + 1024)) << "it goes on where it was";
}

TEST_F(PcmMusicStreamTest, SkippedSamplesAreNotPlayed) {
  const auto song = Noise(250000, 13);  // three pieces and a bit
  WriteWav(Path("song.wav"), song, 2, 44100);
  struct Case {
    const char* what;
    size_t playFirst, skip;
  };
  // The largest start is 65536 + 65536 = 131072; with the 70000 samples compared below that ends
  // at 201072, inside the song's 250000.
  for (const Case c : {Case{"from the start", 0, 1000}, Case{"inside the piece read", 2048, 4096},
                       Case{"past the piece read", 2048, 100000}, Case{"a whole piece from its end", 65536, 65536},
                       Case{"nothing", 512, 0}}) {
    SCOPED_TRACE(c.what);
    auto stream = PcmMusicStream::Open(Path("song.wav"), 44100, 2);
    ASSERT_TRUE(stream);
    std::vector<int16_t> first(c.playFirst, 0);
    // With nothing to play first, Mix is not called at all, so Skip also meets a stream that has
    // not been mixed from yet.
    if (!first.empty()) stream->Mix(reinterpret_cast<uint8_t*>(first.data()), static_cast<int>(first.size() * 2));
    stream->Skip(c.skip);
    std::vector<int16_t> mix(70000, 0);
    stream->Mix(reinterpret_cast<uint8_t*>(mix.data()), static_cast<int>(mix.size() * 2));
    const auto from = song.begin() + static_cast<long>(c.playFirst + c.skip);
    EXPECT_EQ(mix, std::vector<int16_t>(from, from + static_cast<long>(mix.size())));
  }
  auto stream = PcmMusicStream::Open(Path("song.wav"), 44100, 2);
  stream->Skip(song.size() + 10);
  std::vector<int16_t> past(64, 5);
  stream->Mix(reinterpret_cast<uint8_t*>(past.data()), 128);
  EXPECT_TRUE(stream->finished()) << "skipped past the end, the song is over";
  EXPECT_EQ(past, std::vector<int16_t>(64, 5));
}

TEST_F(PcmMusicStreamTest, OnlyAWholeFileInTheOutputsFormatIsTaken) {
  const auto song = Noise(4096, 5);
  WriteWav(Path("stereo.wav"), song, 2, 44100);
  WriteWav(Path("mono.wav"), song, 1, 44100);
  WriteWav(Path("48k.wav"), song, 2, 48000);
  WriteWav(Path("cut.wav"), song, 2, 44100);
  // Drops the last sample while the header still promises it, as a file whose writing was broken
  // off would look.
  fs::resize_file(Path("cut.wav"), fs::file_size(Path("cut.wav")) - 2);
  std::ofstream(Path("junk.wav")) << "not a wave file at all, but long enough to hold a header of one";
  EXPECT_TRUE(PcmMusicStream::Open(Path("stereo.wav"), 44100, 2));
  for (const char* name : {"mono.wav", "48k.wav", "cut.wav", "junk.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PcmMusicStream::Open(Path(name), 44100, 2));
  }
}

/// What the mixer hands to the output, callback by callback, through the dummy driver.
struct Recorder {
  std::mutex mutex;
  std::condition_variable more;
  std::vector<int16_t> samples;
  // Runs on the audio thread while the test thread reads `samples`, hence the lock. `bytes` counts
  // bytes, two to a sample.
  static void Take(void* self, Uint8* stream, int bytes) {
    auto* r = static_cast<Recorder*>(self);
    std::lock_guard lock(r->mutex);
    auto* s = reinterpret_cast<int16_t*>(stream);
    r->samples.insert(r->samples.end(), s, s + bytes / 2);
    r->more.notify_all();
  }
  /// The samples from the first one that is not silence on, once `n` of them came.
  std::vector<int16_t> After(size_t n) {
    std::unique_lock lock(mutex);
    auto sounding = [this] { return std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }); };
    // The search starts over at every wake-up, because an insert may move the vector's storage and
    // leave old iterators dangling. After 60 seconds the wait gives up, and what is returned may
    // be shorter than n or empty, so callers that need n check the size.
    more.wait_for(lock, std::chrono::seconds(60), [&] { return samples.end() - sounding() >= static_cast<long>(n); });
    auto from = sounding();
    return {from, from + std::min<long>(static_cast<long>(n), samples.end() - from)};
  }
};

// Plays one file twice at volume 77, through SDL_mixer's music and then through the hook. Each
// recording is cut at its first sounding sample, so it does not matter how many silent mixes came
// before the music.
TEST_F(PcmMusicStreamTest, TheMixOutputIsTheSameAsWithSdlMixersOwnWavMusic) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto song = Noise(44100 * 2, 9);
  WriteWav(Path("song.wav"), song, 2, 44100);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
  constexpr size_t kSamples = 44100;  // half a second of stereo
  std::vector<int16_t> theirs, ours;
  {
    Recorder recorder;
    Mix_SetPostMix(&Recorder::Take, &recorder);
    Mix_Music* music = Mix_LoadMUS(Path("song.wav").c_str());
    ASSERT_TRUE(music) << Mix_GetError();
    Mix_VolumeMusic(77);
    Mix_PlayMusic(music, 0);
    theirs = recorder.After(kSamples);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  }
  {
    Recorder recorder;
    Mix_SetPostMix(&Recorder::Take, &recorder);
    auto stream = PcmMusicStream::Open(Path("song.wav"), 44100, 2);
    ASSERT_TRUE(stream);
    stream->SetVolume(77);
    Mix_HookMusic(&PcmMusicStream::Hook, stream.get());
    ours = recorder.After(kSamples);
    // Unhooked while the stream still lives: the mixer holds only the raw pointer, and the stream
    // is destroyed at the end of this block.
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ASSERT_EQ(theirs.size(), kSamples);
  ASSERT_EQ(ours.size(), kSamples);
  EXPECT_TRUE(theirs == ours) << "the same samples reach the output";
}

// A first start plays the song from its Vorbis file while its decoding is being made; once it is
// whole, the decoding goes on from the very next sample and SDL_mixer's decoder stops. Paused at the
// hand-over (the window without the focus), it goes on where it stopped.
TEST_F(PcmMusicStreamTest, ASongStartedBeforeItsDecodingGoesOnFromItAtTheSample) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string vorbis = std::string(BRISOLIA_TEST_ASSETS) + "/Sounds/Music/1.ogg";
  ASSERT_TRUE(MusicPcmCache::Decode(vorbis, Path("expected.wav"), std::atomic<bool>(false)));
  std::vector<int16_t> decoded;
  {
    std::ifstream in(Path("expected.wav"), std::ios::binary);
    // Skips the 44 bytes of header, leaving only samples.
    in.seekg(44);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    decoded.resize(bytes.size() / 2);
    std::memcpy(decoded.data(), bytes.data(), decoded.size() * 2);
  }
  std::vector<int16_t> expected(decoded.size(), 0);
  // The song is played below at 0.6 of full volume, and 0.6 × 128 = 76.8 rounds to 77. Mixed onto
  // zeros, this is plain scaling.
  SDL_MixAudioFormat(reinterpret_cast<Uint8*>(expected.data()), reinterpret_cast<const Uint8*>(decoded.data()),
                     AUDIO_S16LSB, static_cast<Uint32>(decoded.size() * 2), 77);
  const auto sounding = [](const std::vector<int16_t>& v) {
    // Gives the vector's size if all of it is silent. It must look at scaled samples on both
    // sides: a 1 at volume 77 becomes 77 / 128 = 0, so the raw decoding could seem to start
    // earlier than the output.
    return static_cast<size_t>(std::find_if(v.begin(), v.end(), [](int16_t s) { return s != 0; }) - v.begin());
  };

  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused at the hand-over" : "playing");
    // Without this the second pass would find the first one's decoding and never start from the
    // Vorbis file.
    fs::remove_all(Path("cache"));
    Recorder recorder;
    const auto count = [&] {
      std::lock_guard lock(recorder.mutex);
      return recorder.samples.size();
    };
    const auto waitFor = [&](size_t n) {
      std::unique_lock lock(recorder.mutex);
      recorder.more.wait_for(lock, std::chrono::seconds(30), [&] { return recorder.samples.size() >= n; });
    };
    // When not paused, pausedAt and resumedAt stay 0, so their difference drops out of the length
    // check below.
    size_t handedOverAt = 0, pausedAt = 0, resumedAt = 0;
    {
      SdlAudioDevice device({Path("cache")});
      ASSERT_FALSE(device.silent());
      Mix_SetPostMix(&Recorder::Take, &recorder);
      const AudioClip clip{"Sounds/Music/1", vorbis, 60, /*streamed=*/true};
      const int voice = device.Play(clip, 0.6f, 0);
      ASSERT_TRUE(Mix_PlayingMusic()) << "no decoding yet: SDL_mixer plays the Vorbis file";
      if (paused) {
        recorder.After(8192);  // some of the song first
        device.SetPaused(true);
        pausedAt = count();  // every mix from here on is silent
      }
      // The device looks for the decoding whenever it is asked about the song.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
      // Mix_PlayingMusic tells only of SDL_mixer's own music, paused or not, so it turns false
      // when the hook has taken over. Asking IsPlaying is what drives the hand-over; sleeping
      // alone would run into the deadline.
      while (Mix_PlayingMusic() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(device.IsPlaying(voice));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_FALSE(Mix_PlayingMusic()) << "the decoding never took over";
      EXPECT_TRUE(device.IsPlaying(voice)) << "the same song plays on";
      handedOverAt = count();
      if (paused) {
        waitFor(handedOverAt + 8192);  // some mixes while paused after the hand-over
        // Counted before resuming, so that no sounding sample falls into the stretch that is
        // checked for silence and cut out.
        resumedAt = count();
        device.SetPaused(false);
      }
      waitFor(count() + 22050);
      Mix_SetPostMix(nullptr, nullptr);
    }
    std::vector<int16_t> got = recorder.samples;
    if (paused) {
      ASSERT_TRUE(std::all_of(got.begin() + static_cast<long>(pausedAt), got.begin() + static_cast<long>(resumedAt),
                              [](int16_t s) { return s == 0; }))
          << "nothing sounds while paused";
      // With the silence cut out, the two parts must join without a seam: a sample lost or
      // repeated around the pause shifts all that follows and shows in the comparison.
      got.erase(got.begin() + static_cast<long>(pausedAt), got.begin() + static_cast<long>(resumedAt));
    }
    const size_t from = sounding(got), expectedFrom = sounding(expected);
    ASSERT_GT(paused ? pausedAt : handedOverAt, from) << "the song had begun before the hand-over";
    const size_t n = std::min(got.size() - from, expected.size() - expectedFrom);
    // 22050 more samples were awaited after the hand-over, so at least 20000 of them must be
    // compared; otherwise a match might cover only the Vorbis part.
    ASSERT_GT(n, handedOverAt - from - (resumedAt - pausedAt) + 20000) << "the output went on past the hand-over";
    size_t first = n;
    // `first` also ends the loop: it stays n while the samples agree and takes the index of the
    // first that differs.
    for (size_t i = 0; i < n && first == n; ++i)
      if (got[from + i] != expected[expectedFrom + i]) first = i;
    EXPECT_EQ(first, n) << "the output leaves the song " << first << " samples in";
  }
}

}  // namespace
}  // namespace brisolia
