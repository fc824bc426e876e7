/*
 * Tests how the engine's audio tracks plays and voices, and how a clip's length is read from raw
 * file bytes. The audio tests move the engine's clock by hand, so a voice ends by engine time. The
 * duration tests need no sound files: small builders write just enough WAV or Ogg bytes, and a
 * table pairs them with the seconds expected, 0 standing for unknown.
 */
#include "platform/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/SoundDuration.h"

namespace brisolia {
namespace {

TEST(AudioSystem, PlaysAreRecordedOnlyWhileATestAsks) {
  Engine engine{EngineConfig{}};
  AudioClip clip;
  clip.path = "Sounds/Button";
  for (int i = 0; i < 10000; ++i) engine.audio().Play(clip, 1.f, 128);
  EXPECT_TRUE(engine.audio().played().empty()) << "a long session would keep every play";

  engine.audio().RecordPlays(true);
  engine.audio().Play(clip, 0.5f, 128);
  // Exactly one: the plays made before recording was switched on are not filled in afterwards.
  ASSERT_EQ(engine.audio().played().size(), 1u);
  EXPECT_EQ(engine.audio().played()[0].path, "Sounds/Button");
}

TEST(AudioSystem, AHeadlessVoiceLastsItsClipWhileOthersComeAndGo) {
  Engine engine{EngineConfig{}};
  auto& audio = engine.audio();
  AudioClip song, pop;
  song.file = "Sounds/Music/1.ogg";
  song.duration = 3;
  pop.file = "Sounds/Pop.wav";
  pop.duration = 0.25;
  const int music = audio.Play(song, 1.f, 0);
  ASSERT_GT(music, 0);
  int last = 0;
  for (int i = 0; i < 100; ++i) {
    const int effect = audio.Play(pop, 1.f, 128);
    EXPECT_TRUE(audio.IsPlaying(effect));
    if (last) {
      EXPECT_FALSE(audio.IsPlaying(last)) << "the pop before ended " << i;
    }
    last = effect;
    // Each round lasts 0.02 + 0.28 = 0.3 s, longer than the 0.25 s pop, so the last pop is over
    // when the next starts. The song is looked at near 2.72 s and 3.02 s, never right on its 3 s
    // end.
    engine.Advance(0.02);
    EXPECT_EQ(audio.IsPlaying(music), engine.time() < 3) << "at " << engine.time();
    engine.Advance(0.28);
  }
  EXPECT_FALSE(audio.IsPlaying(music));
  const int again = audio.Play(song, 1.f, 0);
  audio.Stop(again);
  EXPECT_FALSE(audio.IsPlaying(again));
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Least significant byte first, as both formats store numbers: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Header only: `dataSize` is claimed but no samples follow, so the length must come from dataSize
// / byteRate, as in 176400 / 88200 = 2 s.
std::vector<unsigned char> Wav(uint32_t byteRate, uint32_t dataSize) {
  auto out = Bytes("RIFF");
  Put32(out, 36 + dataSize);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, 16);
  for (int i = 0; i < 4; ++i) out.push_back(0);  // format and channels
  Put32(out, 44100);
  Put32(out, byteRate);
  for (int i = 0; i < 4; ++i) out.push_back(0);
  for (char c : std::string("data")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, dataSize);
  return out;
}

/// A chunk of 0xFFFFFFF8 bytes: 8 + size is 0 in 32 bits.
std::vector<unsigned char> WrappingWav() {
  auto out = Bytes("RIFF");
  Put32(out, 100);
  for (char c : std::string("WAVEjunk")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, 0xFFFFFFF8u);
  out.resize(out.size() + 16, 0);
  return out;
}

/// An Ogg Vorbis head (identification header with `rate`) and a last page at `granule`.
std::vector<unsigned char> Ogg(uint32_t rate, uint64_t granule) {
  auto out = Bytes("OggS");
  // A page header of 27 bytes plus one segment table entry, so the identification packet starts at
  // byte 28 and the rate lands at byte 40.
  out.resize(28, 0);
  for (int c : {0x01, int{'v'}, int{'o'}, int{'r'}, int{'b'}, int{'i'}, int{'s'}, 0, 0, 0, 0, 1})
    out.push_back(static_cast<unsigned char>(c));
  Put32(out, rate);
  out.resize(out.size() + 20, 0);
  for (char c : std::string("OggS")) out.push_back(static_cast<unsigned char>(c));
  out.push_back(0);
  // Header type flag 4 marks the last page of the stream; the granule, its final sample position,
  // comes right after.
  out.push_back(4);
  for (int b = 0; b < 8; ++b) out.push_back(static_cast<unsigned char>(granule >> (8 * b)));
  out.resize(out.size() + 20, 0);
  return out;
}

TEST(SoundDuration, DurationsAreReadOrUnknownNeverAbsurd) {
  struct Case {
    const char* name;
    std::vector<unsigned char> data;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"wav of two seconds", Wav(88200, 176400), 2.0},
      {"wav without a byte rate", Wav(0, 176400), 0},
      {"wav of 13 hours", Wav(1, 48000), 0},
      {"ogg of one second", Ogg(44100, 44100), 1.0},
      {"ogg with granule -1", Ogg(44100, ~uint64_t{0}), 0},
      {"ogg of rate 0", Ogg(0, 44100), 0},
      {"wav whose chunk size wraps 32 bits round (found by fuzzing: it never returned)", WrappingWav(), 0},
      {"neither", Bytes("ID3 something"), 0},
      {"empty", {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SoundDuration(c.data), c.seconds) << c.name;
  }
}

}  // namespace
}  // namespace brisolia
