/*
 * Checks the loop of four songs, the music and sound switches and the button click, mostly by
 * reading the audio system's record of started clips. The switches keep their state in the
 * preferences as 0 or 1, and a missing key counts as on. The music switch stops or starts the song
 * within the click itself, and the sound switch already governs the click that flips it. Tests
 * keep their own pointer to the in-memory store, to see what was written or to hand it to a second
 * game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "sound/BackgroundMusic.h"
#include "sound/ButtonSound.h"
#include "sound/Switch.h"
#include "support/GameHarness.h"

namespace brisolia::testing {
namespace {

GameHarness::Options With(std::shared_ptr<MemoryPreferenceStore> prefs, unsigned seed = 1) {
  GameHarness::Options o;
  o.preferences = std::move(prefs);
  o.seed = seed;
  return o;
}

// Lists starts in order, including clips that have since ended, so its size tells how many were
// begun and not how many are sounding.
std::vector<std::string> Plays(GameHarness& game, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& p : game.engine().audio().played())
    if (p.path.starts_with(prefix)) out.push_back(p.path);
  return out;
}

// Dereferences both lookups unchecked, so the name must belong to an existing object with a
// Switch.
Switch& SwitchNamed(GameHarness& game, const std::string& name) {
  return *game.engine().Find(name)->GetComponent<Switch>();
}

void OpenSettings(GameHarness& game) {
  ASSERT_TRUE(game.Click("settingsButton"));
  game.Advance(0.4);
}

TEST(MusicTest, SongsFollowInOrderAndSongFourLeadsToSongOne) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  GameHarness game(With(prefs));
  game.Advance(0.1);
  auto& music = *BackgroundMusic::Singleton;
  // The opening song is not fixed, so everything below is reckoned from it. The index counts from
  // 0 and the paths from 1: index 3 plays song 4.
  const int first = music.index;
  auto songs = Plays(game, "Sounds/Music/");
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0], "Sounds/Music/" + std::to_string(first + 1));

  // Five songs in a row pass through 4 -> 1 whichever comes first.
  double longest = 0;
  for (auto& clip : music.music) longest = std::max(longest, clip->duration);
  // A longest duration of 0 would make the loop below advance by nothing and never end.
  ASSERT_GT(longest, 0);
  while (Plays(game, "Sounds/Music/").size() < 5) game.engine().Advance(longest / 4, 0.1);
  songs = Plays(game, "Sounds/Music/");
  // With first = 2 the expected songs are 3, 4, 1, 2, 3.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(songs[i], "Sounds/Music/" + std::to_string((first + i) % 4 + 1));

  // Each song starts as the one before ends, within a fixed update and a frame.
  auto& played = game.engine().audio().played();
  std::vector<double> starts;
  for (auto& p : played)
    if (p.path.starts_with("Sounds/Music/")) starts.push_back(p.time);
  // The gap before song i must equal the length of the song before it. With first = 2 and i = 2
  // that is index (2 + 2 - 1) % 4 = 3, song 4.
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_NEAR(starts[i] - starts[i - 1], music.music[(first + i - 1) % 4]->duration, 0.15) << i;
}

TEST(MusicTest, SongsAreStreamedClipsWhateverTheirPathAndEffectsAreNot) {
  GameHarness game;
  game.Advance(0.1);
  const auto& songs = BackgroundMusic::Singleton->music;
  ASSERT_EQ(songs.size(), 4u);
  for (auto& song : songs) EXPECT_TRUE(song->streamed) << song->path;
  EXPECT_FALSE(game.engine().audio().Load("Sounds/Button")->streamed);

  // The asset path decides nothing: the one who loads the clip says how it is played.
  Engine bare(EngineConfig{.assetsDir = BRISOLIA_TEST_ASSETS});
  // A fresh engine is used because the game above has already loaded its songs as streamed clips.
  EXPECT_FALSE(bare.audio().Load("Sounds/Music/1")->streamed);
  EXPECT_TRUE(bare.audio().Load("Sounds/Button", /*streamed=*/true)->streamed);
}

TEST(MusicTest, AFirstStartPlaysMusicAndShowsBothSwitchesOn) {
  GameHarness game;
  game.Advance(0.1);
  EXPECT_EQ(Plays(game, "Sounds/Music/").size(), 1u);
  OpenSettings(game);
  for (const char* name : {"switch_music", "switch_sounds"}) {
    auto& s = SwitchNamed(game, name);
    EXPECT_TRUE(s.value) << name;
    // The knob rests at x = 64 when on and at -64 when off.
    EXPECT_FLOAT_EQ(s.button->localPosition().x, 64) << name;
  }
}

TEST(MusicTest, TheMusicSwitchStopsAndRestartsTheSongAndPersists) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  {
    GameHarness game(With(prefs));
    game.Advance(0.1);
    OpenSettings(game);
    auto& music = *BackgroundMusic::Singleton;
    ASSERT_TRUE(music.audioSource->isPlaying());
    ASSERT_TRUE(game.Click("switch_music"));
    EXPECT_EQ(prefs->GetInt("switch_music", -1), 0);  // written as the slide starts
    // Checked before any Advance: the song stops with the click and does not wait for the knob to
    // finish sliding.
    EXPECT_FALSE(music.audioSource->isPlaying());
    game.Advance(0.4);
    EXPECT_FLOAT_EQ(SwitchNamed(game, "switch_music").button->localPosition().x, -64);
    EXPECT_EQ(Plays(game, "Sounds/Music/").size(), 1u);  // the next song does not follow either
  }
  // The first game has ended with the block above, so the singletons now belong to this one; only
  // the store carries over.
  GameHarness game(With(prefs, 5));
  game.Advance(1.0);
  EXPECT_TRUE(Plays(game, "Sounds/Music/").empty());
  OpenSettings(game);
  auto& s = SwitchNamed(game, "switch_music");
  EXPECT_FALSE(s.value);
  EXPECT_FLOAT_EQ(s.button->localPosition().x, -64);
  ASSERT_TRUE(game.Click("switch_music"));
  // No time has passed since the click, so the song must have started within it.
  auto songs = Plays(game, "Sounds/Music/");
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0], "Sounds/Music/" + std::to_string(BackgroundMusic::Singleton->index + 1));
  EXPECT_EQ(prefs->GetInt("switch_music", -1), 1);
}

TEST(MusicTest, ASwitchWhoseChangeCannotBeSavedStaysAsItWas) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  GameHarness game(With(prefs));
  game.Advance(0.1);
  OpenSettings(game);
  auto& music = *BackgroundMusic::Singleton;
  prefs->SetFailing(true);  // the disk is full
  ASSERT_TRUE(game.Click("switch_music"));
  game.Advance(0.4);
  EXPECT_TRUE(SwitchNamed(game, "switch_music").value);
  EXPECT_FLOAT_EQ(SwitchNamed(game, "switch_music").button->localPosition().x, 64);
  EXPECT_TRUE(music.audioSource->isPlaying());
  // The key was never stored, so the failed write must leave it missing, and the default of -1
  // comes back.
  EXPECT_EQ(prefs->GetInt("switch_music", -1), -1);
}

TEST(MusicTest, ClicksFollowTheSoundSwitchFromTheVeryNextClick) {
  auto prefs = std::make_shared<MemoryPreferenceStore>();
  // Stored before the game is built, so it starts with sounds off.
  prefs->SetInt("switch_sounds", 0);
  GameHarness game(With(prefs));
  game.Advance(0.1);
  OpenSettings(game);
  // Opening the settings took a button click, so an empty list shows that the click was silent.
  EXPECT_TRUE(Plays(game, "Sounds/Button").empty());
  EXPECT_FALSE(SwitchNamed(game, "switch_sounds").value);

  // The switch writes before its click is heard, so turning sounds on is the first audible click.
  ASSERT_TRUE(game.Click("switch_sounds"));
  EXPECT_EQ(Plays(game, "Sounds/Button").size(), 1u);
  EXPECT_EQ(prefs->GetInt("switch_sounds", -1), 1);
  EXPECT_NEAR(game.engine().audio().played().back().volume, 0.2f, 1e-6f);
  game.Advance(0.4);
  ASSERT_TRUE(game.Click("switch_sounds"));
  // The count stays at 1: the click that turns sounds off is already silent, and so is the close
  // button after it.
  EXPECT_EQ(Plays(game, "Sounds/Button").size(), 1u);
  ASSERT_TRUE(game.Click("closeButton"));
  EXPECT_EQ(Plays(game, "Sounds/Button").size(), 1u);
}

TEST(MusicTest, AllButtonsClickThroughOneSoundPlayer) {
  GameHarness game;
  game.Advance(0.1);
  int sounds = 0, players = 0;
  // A std::function, because the lambda has to call itself to walk the whole object tree.
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (o.GetComponent<ButtonSound>()) {
      ++sounds;
      // Counts audio sources only on objects that carry a ButtonSound: more than ten buttons, yet
      // a single source among them.
      for (auto& c : o.components()) players += dynamic_cast<AudioSource*>(c.get()) != nullptr;
    }
    for (auto& child : o.children()) visit(*child);
  };
  for (auto& root : game.engine().roots()) visit(*root);
  EXPECT_GT(sounds, 10);
  EXPECT_EQ(players, 1);
  ASSERT_TRUE(ButtonSound::Singleton);
  EXPECT_EQ(ButtonSound::Singleton->source->priority, 200);
}

}  // namespace
}  // namespace brisolia::testing
