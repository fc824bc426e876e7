/*
 * Feeds short TOML texts and paths to AppSettings and checks the returned bool, the error text and
 * what is left in the settings object. Refused input must return false with a telling phrase in
 * the error. The first two tests start from fresh settings for each text, so that one refused
 * value cannot colour the next, while the test of the edges reuses one object on purpose.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brisolia {
namespace {

namespace fs = std::filesystem;

// 1.5 is an ordinary number outside the range, and it must get the same message as the NaN and
// infinite values.
TEST(Settings, NotANumberIsNoNumberInRange) {
  for (const char* text : {"rewarded_seconds = nan", "ad_fill_rate = nan", "ad_load_latency = -nan",
                           "rewarded_seconds = inf", "ad_fill_rate = -inf", "ad_fill_rate = 1.5"}) {
    SCOPED_TRACE(text);
    AppSettings settings;
    std::string error;
    EXPECT_FALSE(AppSettings::LoadText(text, "settings.toml", settings, error));
    EXPECT_NE(error.find("must be a number from"), std::string::npos) << error;
    // A refused value must not be stored: the field still equals that of a newly built
    // AppSettings.
    EXPECT_DOUBLE_EQ(settings.rewardedSeconds, AppSettings{}.rewardedSeconds);
    EXPECT_DOUBLE_EQ(settings.adFillRate, AppSettings{}.adFillRate);
  }
}

// 60.0 is a whole number but written as a float, and it is refused too: the type decides, not the
// value.
TEST(Settings, AHugeFloatForAnIntegerIsAnErrorNotAnOverflow) {
  // Found by fuzzing: the float went through an unchecked conversion to a 64-bit integer.
  for (const char* text : {"window_width = 5e108", "frame_rate = -1e300", "window_height = 60.0"}) {
    SCOPED_TRACE(text);
    AppSettings settings;
    std::string error;
    EXPECT_FALSE(AppSettings::LoadText(text, "settings.toml", settings, error));
    EXPECT_NE(error.find("must be an integer"), std::string::npos) << error;
  }
}

// The NaN check must not refuse the edges of a range.
TEST(Settings, TheEdgesOfEachRangeAreAccepted) {
  AppSettings settings;
  std::string error;
  ASSERT_TRUE(AppSettings::LoadText(
      "ad_fill_rate = 0\nrewarded_seconds = 60\nwindow_width = 8192\naudio_buffer = 8192\n", "s", settings, error))
      << error;
  EXPECT_EQ(settings.audioBuffer, 8192);
  // This second load goes into the same object. Keys missing from its text keep what the first
  // load set, so the 0, 60 and 8192 checked below come from there.
  ASSERT_TRUE(AppSettings::LoadText("audio_buffer = 256\n", "s", settings, error)) << error;
  EXPECT_EQ(settings.audioBuffer, 256);
  EXPECT_DOUBLE_EQ(settings.adFillRate, 0);
  EXPECT_DOUBLE_EQ(settings.rewardedSeconds, 60);
  EXPECT_EQ(settings.windowWidth, 8192);
}

TEST(Settings, AFolderInThePlaceOfTheFileIsAnError) {
  const fs::path dir = fs::temp_directory_path() / ("brisolia-settings-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Makes a directory that bears the file's name.
  fs::create_directories(dir / "settings.toml");
  AppSettings settings;
  std::string error;
  EXPECT_FALSE(AppSettings::LoadFile((dir / "settings.toml").string(), settings, error));
  EXPECT_NE(error.find("not a readable file"), std::string::npos) << error;
  // A missing file is no error: the defaults hold.
  EXPECT_TRUE(AppSettings::LoadFile((dir / "missing.toml").string(), settings, error)) << error;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brisolia
