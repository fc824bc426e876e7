// Music decoded once to PCM must sound exactly as the Vorbis file did, appear in the cache whole or not
// at all, and leave the game playing the Vorbis file whenever the cache cannot help.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/sdl/MusicPcmCache.h"

namespace brisolia {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Samples as SDL_mixer hands them to the output (both files converted the same way).
std::string Mixed(const std::string& file) {
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) return "cannot load " + file + ": " + Mix_GetError();
  std::string samples(reinterpret_cast<const char*>(chunk->abuf), chunk->alen);
  Mix_FreeChunk(chunk);
  return samples;
}

class MusicPcmCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG);
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
  }
  void SetUp() override {
    dir = fs::temp_directory_path() / ("brisolia-music-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(MusicPcmCacheTest, DecodedFilesSoundExactlyAsTheVorbisFiles) {
  const std::atomic<bool> stop{false};
  for (const char* track : {"Sounds/Music/2.ogg", "Sounds/Button.ogg"}) {  // stereo and mono
    SCOPED_TRACE(track);
    const std::string ogg = std::string(BRISOLIA_TEST_ASSETS) + "/" + track;
    const std::string wav = (dir / "decoded.wav").string();
    ASSERT_TRUE(MusicPcmCache::Decode(ogg, wav, stop));
    EXPECT_TRUE(MusicPcmCache::IsWhole(wav));
    const std::string expected = Mixed(ogg), got = Mixed(wav);
    ASSERT_GT(expected.size(), 1000u) << expected.substr(0, 200);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the decoded samples differ";
  }
}

TEST_F(MusicPcmCacheTest, FindsATrackOnceDecodedAndDecodesADamagedOneAgain) {
  const std::string ogg = std::string(BRISOLIA_TEST_ASSETS) + "/Sounds/Button.ogg";
  const std::string folder = (dir / "cache").string();
  std::string cached;
  {
    MusicPcmCache cache(folder);
    EXPECT_EQ(cache.Find(ogg), "") << "nothing is decoded yet: the Vorbis file plays";
    cache.WaitIdle();
    cached = cache.Find(ogg);
    ASSERT_NE(cached, "");
    EXPECT_EQ(cached, cache.PathFor(Read(ogg))) << "keyed by the track's content";
  }
  // A later start finds it; a file cut short (a crash while copying, a full disk) is not streamed.
  const std::string whole = Read(cached);
  for (size_t keep : {whole.size() - 1, size_t{44}, size_t{10}, size_t{0}}) {
    SCOPED_TRACE(keep);
    std::ofstream(cached, std::ios::binary | std::ios::trunc) << whole.substr(0, keep);
    MusicPcmCache cache(folder);
    EXPECT_EQ(cache.Find(ogg), "");
    cache.WaitIdle();
    EXPECT_EQ(cache.Find(ogg), cached);
    EXPECT_TRUE(Read(cached) == whole);
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().extension(), ".wav") << "a temporary file was left: " << entry.path();
}

TEST_F(MusicPcmCacheTest, WithoutAUsableFolderTheVorbisFilePlays) {
  const std::string ogg = std::string(BRISOLIA_TEST_ASSETS) + "/Sounds/Button.ogg";
  {
    MusicPcmCache none("");
    EXPECT_EQ(none.Find(ogg), "");
    none.WaitIdle();
    EXPECT_EQ(none.Find(ogg), "");
  }
  // A file where the folder should be: nothing can be written there.
  const std::string blocked = (dir / "blocked").string();
  std::ofstream(blocked) << "x";
  MusicPcmCache cache(blocked);
  EXPECT_EQ(cache.Find(ogg), "");
  cache.WaitIdle();
  EXPECT_EQ(cache.Find(ogg), "");
  // Not a Vorbis file at all, and a file that is gone.
  const std::string junk = (dir / "junk.ogg").string();
  std::ofstream(junk) << "OggS but not really";
  MusicPcmCache other((dir / "cache").string());
  EXPECT_EQ(other.Find(junk), "");
  EXPECT_EQ(other.Find((dir / "gone.ogg").string()), "");
  other.WaitIdle();
  EXPECT_EQ(other.Find(junk), "");
}

TEST_F(MusicPcmCacheTest, StoppingMidwayLeavesNoFile) {
  const std::string ogg = std::string(BRISOLIA_TEST_ASSETS) + "/Sounds/Music/2.ogg";
  const std::atomic<bool> stop{true};
  const std::string wav = (dir / "stopped.wav").string();
  EXPECT_FALSE(MusicPcmCache::Decode(ogg, wav, stop));
  EXPECT_FALSE(fs::exists(wav));
  for (const auto& entry : fs::directory_iterator(dir)) ADD_FAILURE() << "left behind: " << entry.path();
  // And a cache that goes away while it decodes joins its worker without waiting for the whole queue.
  MusicPcmCache cache((dir / "cache").string());
  for (int n = 1; n <= 4; ++n)
    cache.Prepare(std::string(BRISOLIA_TEST_ASSETS) + "/Sounds/Music/" + std::to_string(n) + ".ogg");
}

}  // namespace
}  // namespace brisolia
