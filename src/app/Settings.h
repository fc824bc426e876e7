#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisolia {

/// Everything a player or a packager may set. Built-in defaults; a TOML file in the config
/// folder overrides them; the command line overrides both.
struct AppSettings {
  int windowWidth = 540;
  int windowHeight = 960;
  bool windowSizeSet = false;         ///< the file or the command line chose the size (else the last one is kept)
  std::string renderer = "software";  ///< software keeps GL out of the process; or "accelerated"
  bool vsync = false;
  bool audio = true;
  int audioBuffer = 2048;  ///< sample frames the sound output is fed at a time: latency against wakes
  int frameRate = 60;
  std::string timeServer = "http://127.0.0.1:8765/";
  std::string adUnitRewarded = "house-rewarded";
  std::string adUnitInterstitial = "house-interstitial";
  std::string adUnitBanner = "house-banner";
  double adFillRate = 1.0;       ///< share of ad loads that succeed, 0..1
  double adLoadLatency = 1.5;    ///< seconds an ad takes to load
  double rewardedSeconds = 5.0;  ///< countdown of a rewarded house ad

  /// Reads a settings file over the defaults. Unknown keys and bad values are errors
  /// (with line and column); a missing file is no error.
  static bool LoadFile(const std::string& path, AppSettings& settings, std::string& error);
  /// The same for the file's text; `path` names it in errors.
  static bool LoadText(std::string_view text, const std::string& path, AppSettings& settings, std::string& error);
  /// The settings file as the README documents it, with the defaults.
  static std::string DefaultFileText();
};

}  // namespace brisolia
