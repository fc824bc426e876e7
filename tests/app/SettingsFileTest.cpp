/*
 * Writes small settings files to a temporary folder and loads them, checking which values end up
 * in the settings object and what the error message says. Loading works on top of the object
 * passed in, so each test controls the starting values and then looks at what the file changed.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace brisolia::testing {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name depends on the process id alone, so tests run in one process reuse the same folder
    // and rely on TearDown to empty it between them.
    dir = fs::temp_directory_path() / ("brisolia-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& text) {
    const auto path = (dir / "settings.toml").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the loader. A second call replaces the earlier text.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir;
};

TEST_F(SettingsTest, TheDocumentedDefaultFileReadsBackAsTheBuiltInDefaults) {
  AppSettings s;
  // Values are changed before loading so that the file has to put them back: if the default text
  // left out the window width, it would still be 999 afterwards instead of 540.
  s.windowWidth = 999;
  s.renderer = "opengl";
  s.adFillRate = 0.25;
  s.timeServer = "http://elsewhere/";
  std::string error;
  ASSERT_TRUE(AppSettings::LoadFile(Write(AppSettings::DefaultFileText()), s, error)) << error;
  const AppSettings d;
  EXPECT_EQ(s.windowWidth, d.windowWidth);
  EXPECT_EQ(s.windowHeight, d.windowHeight);
  EXPECT_EQ(s.renderer, d.renderer);
  EXPECT_EQ(s.vsync, d.vsync);
  EXPECT_EQ(s.audio, d.audio);
  EXPECT_EQ(s.audioBuffer, d.audioBuffer);
  EXPECT_EQ(s.frameRate, d.frameRate);
  EXPECT_EQ(s.timeServer, d.timeServer);
  EXPECT_EQ(s.adUnitRewarded, d.adUnitRewarded);
  EXPECT_EQ(s.adUnitInterstitial, d.adUnitInterstitial);
  EXPECT_EQ(s.adUnitBanner, d.adUnitBanner);
  EXPECT_DOUBLE_EQ(s.adFillRate, d.adFillRate);
  EXPECT_DOUBLE_EQ(s.adLoadLatency, d.adLoadLatency);
  EXPECT_DOUBLE_EQ(s.rewardedSeconds, d.rewardedSeconds);
}

TEST_F(SettingsTest, AFileOverridesOnlyWhatItNamesAndAMissingFileNothing) {
  AppSettings s;
  std::string error;
  // A file that does not exist counts as success and leaves the settings as they were.
  ASSERT_TRUE(AppSettings::LoadFile((dir / "none.toml").string(), s, error));
  EXPECT_EQ(s.windowWidth, 540);

  // Loaded into the same object as before. The fill rate is written as the integer 0, which is
  // accepted for a fractional setting and is the lowest value allowed; the window height is not
  // named and stays 960.
  ASSERT_TRUE(AppSettings::LoadFile(
      Write("window_width = 720\nad_fill_rate = 0\nvsync = true\ntime_server = \"http://10.0.0.2:9/\"\n"
            "audio_buffer = 2048\n"),
      s, error))
      << error;
  EXPECT_EQ(s.audioBuffer, 2048);
  EXPECT_EQ(s.windowWidth, 720);
  EXPECT_EQ(s.windowHeight, 960);
  EXPECT_DOUBLE_EQ(s.adFillRate, 0);
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(s.timeServer, "http://10.0.0.2:9/");
}

TEST_F(SettingsTest, BadFilesAreRefusedWithTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* reason;
    const char* line;
  };
  const Case cases[] = {
      {"window_width = 100\n", "'window_width' must be an integer from 200 to 8192", "line 1"},
      {"window_height = 1.5\n", "'window_height' must be an integer", "line 1"},
      {"audio = true\n\nsparkles = 3\n", "unknown setting 'sparkles'", "line 3"},
      {"ad_fill_rate = 1.5\n", "'ad_fill_rate' must be a number from 0 to 1", "line 1"},
      {"vsync = 1\n", "'vsync' must be true or false", "line 1"},
      {"time_server = 8765\n", "'time_server' must be a string", "line 1"},
      {"renderer = \"metal\"\n", "'renderer' must be software, accelerated, opengl or opengles2", ""},
      {"frame_rate = = 3\n", "", "line 1"},
      {"audio_buffer = 128\n", "'audio_buffer' must be an integer from 256 to 8192", "line 1"},
      {"\naudio_buffer = 1500\n", "'audio_buffer' must be a power of two", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, so a message left by the previous row cannot satisfy the checks below.
    AppSettings s;
    std::string error;
    EXPECT_FALSE(AppSettings::LoadFile(Write(c.text), s, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
    EXPECT_NE(error.find("settings.toml"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace brisolia::testing
